#include "flow/game_controller.h"

#include <climits>
#include <system_error>

#include "core/card.h"
#include "core/counters.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/pointer.h"
#include "engine/scene.h"
#include "flow/game.h"
#include "flow/game_data_send_card_state.h"
#include "flow/game_first_send_card_state.h"
#include "flow/game_init_send_card_state.h"
#include "flow/game_init_state.h"
#include "flow/game_play_state_base.h"
#include "flow/game_player_state.h"
#include "flow/game_send_standby_state.h"
#include "layout/adaptive_controller.h"
#include "layout/layout_profiles.h"
#include "platform/date_time_text.h"
#include "play/game_card_magic_state.h"
#include "play/game_hints.h"
#include "play/game_card_push_all_state.h"
#include "play/game_card_push_round_state.h"
#include "play/game_compele_ani_state.h"
#include "play/game_shinrk_state.h"
#include "play/game_undo_state.h"
#include "flow/table_keys.h"
#include "play/game_redo_state.h"
#include "play/game_win_state.h"
#include "engine/background_job.h"
#include "res/user_picture.h"
#include "res/user_picture_import.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel.h"

namespace {

// Not an owner: the constructor sets it, and the destructor clears it only when it still points at
// the controller being destroyed.
GameController* g_instance = nullptr;

// The language table's text of the quit question.
constexpr int kQuitQuestion = 49;

// The result may point at the fallback, so the fallback must live as long as the pointer is used.
// The controller passes its own members for this reason.
template <typename T, typename Fallback>
T* Or(T* given, Fallback& fallback) {
  return given ? given : &fallback;
}

Game* Table() { return Game::Instance(); }

// False without a table, so a caller that got true may use Table() without checking it again, as
// SendStandby does.
bool TableLetsPlay() {
  const Game* game = Table();
  return game && game->CanPlay();
}

}  // namespace

std::optional<DesktopKey> DesktopKeyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_n: return DesktopKey::NewGame;
    case SDLK_r: return DesktopKey::Replay;
    case SDLK_z: return DesktopKey::Undo;
    case SDLK_SPACE:
    case SDLK_d: return DesktopKey::Deal;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return DesktopKey::Back;
    case SDLK_F11: return DesktopKey::FullScreen;
    case SDLK_h: return DesktopKey::Hint;
    case SDLK_w: return DesktopKey::Magic;
    default: return std::nullopt;
  }
}

// The difficulty is a parameter because it is kept in the stored settings and not on the table;
// SaveGame reads it from there.
SavedGame SavedGameOf(const Game& game, int difficulty) {
  SavedGame saved;
  saved.playing = game.Playing();
  saved.dealOrder.assign(game.InitialBrand().begin(), game.InitialBrand().end());
  saved.dealNumber = game.DealNumber();
  saved.undoInfo = game.GetUndoInfoStr();
  saved.difficulty = difficulty;
  saved.steps = game.steps();
  saved.moves = game.Moves();
  saved.time = game.TimesSet();
  saved.score = game.Scores();
  saved.undoCount = game.undoCount();
  saved.hintCount = game.hintCount();
  return saved;
}

GameController::GameController(GameControllerSettings settings, GameControllerServices services,
                               PlayServices play)
    : settings_(std::move(settings)),
      services_(std::move(services)),
      play_(play),
      language_(Or(services_.language, noLanguage_)),
      bottomBar_(Or(services_.bottomBar, nullBottomBar_)),
      panels_(Or(services_.panels, nullPanels_)),
      audio_(Or(services_.audio, nullAudio_)),
      ads_(Or(services_.ads, desktopAds_)),
      notification_(Or(services_.notification, desktopNotification_)),
      rotation_(Or(services_.rotation, desktopRotation_)),
      splashRt_(services_.splashRt) {
  // Kept as handles, so CloseSplash can skip a node that was destroyed in the meantime.
  for (eng::Node* node : services_.behaviours) behaviours_.emplace_back(node);
  // The gaps in play_ must be filled here, because BuildStates later hands play_ to the states
  // that need it. Values the caller supplied are left alone.
  if (!play_.bottomBar) play_.bottomBar = bottomBar_;
  if (!play_.layout) play_.layout = services_.layout;
  if (!play_.input && services_.app) play_.input = &services_.app->input();
  if (services_.app) services_.app->SetTargetFrameRate(settings_.targetFrameRate);
  g_instance = this;
  UIPanel::aniTime = settings_.panelAniTime;
  Card::flipTime = settings_.cardFlipTime;
  Card::moveTime = settings_.cardMoveTime;
  Card::rotateTime = settings_.cardRotateTime;
  GameHints::hintCardMoveTime = settings_.hintCardMoveTime;
  rotation_->ReapplyOrientation();
  rotation_->NeverSleep();
}

// The table was given this object as its magic refund in BuildStates and may outlive it, so the
// pointer is taken back here. The instance check keeps a newer controller published when an older
// one goes away.
GameController::~GameController() {
  if (Game* game = Table()) game->SetMagicRefund(nullptr);
  if (g_instance == this) g_instance = nullptr;
}

GameController* GameController::Instance() { return g_instance; }

DataManager& GameController::Data() const { return services_.data ? *services_.data : DataManager::Instance(); }

// --- engine calls ---

void GameController::Start() {
  // Applied once without comparison, because PollAutoRotation only passes on a value that differs
  // from the remembered one.
  systeAutoRotate = rotation_->AutoRotateOn();
  ApplyAutoRotation(systeAutoRotate);
  BuildStates();
  CountLaunches();
  SizeSplash();
  // Comes last, so the start-up state begins with the machine in place, the launch times known and
  // the splash sized.
  gameStateMachine_->InitState(GameState::Init);
}

// The machine owns the states; pushRoundState, pushAllState and shinrkState are borrowed pointers
// that stay valid as long as it does, since moving the unique_ptr does not move the states. A
// missing table is logged and the build goes on, only without the magic refund being connected.
void GameController::BuildStates() {
  if (!Table()) eng::LogError("GameController: the table must exist before the states are built");
  if (Game* game = Table()) game->SetMagicRefund(this);
  auto machine = std::make_unique<GameStateMachine>();
  machine->RegisterState(std::make_unique<GameInitState>(*this));
  machine->RegisterState(std::make_unique<GameInitSendCardState>(*this, settings_.sendCardTime));
  machine->RegisterState(std::make_unique<GameDataSendCardState>(*this));
  machine->RegisterState(std::make_unique<GameFirstSendCardState>(*this));
  machine->RegisterState(std::make_unique<GamePlayerState>(play_));
  pushRoundState = machine->RegisterState(std::make_unique<GameCardPushRoundState>(play_));
  machine->RegisterState(std::make_unique<GameCompeleAniState>(play_));
  machine->RegisterState(std::make_unique<GameSendStandbyState>(*this));
  machine->RegisterState(std::make_unique<GameWinState>(play_));
  pushAllState = machine->RegisterState(std::make_unique<GameCardPushAllState>(play_));
  machine->RegisterState(std::make_unique<GameCardMagicState>(play_));
  machine->RegisterState(std::make_unique<GameUndoState>());
  shinrkState = machine->RegisterState(std::make_unique<GameShinrkState>());
  machine->RegisterState(std::make_unique<GameRedoState>());
  gameStateMachine_ = std::move(machine);
}

// Two separate counters each have their own first time. A count of 1 means this launch is the
// first, so the present time is remembered and stored; with any other count the stored text is
// read back. Both share a single reading of the clock.
void GameController::CountLaunches() {
  DataManager& data = Data();
  const auto now = Now();
  const std::string nowText = DateTime2Str(ToDateTime(now));
  if (data.CountLaunch() == 1) {
    firstInTime_ = now;
    data.SetFirstInTime(nowText);
  } else {
    firstInTime_ = StoredLaunchTime(data.FirstInTime(), "first launch");
  }
  if (data.CountLaunch_FB() == 1) {
    firstInTime_FB_ = now;
    data.SetFirstInTime_FB(nowText);
  } else {
    firstInTime_FB_ = StoredLaunchTime(data.FirstInTime_FB(), "first counted launch");
  }
}

// Never fails: text that is not a date, is out of the clock's range or lies too far ahead is
// logged and replaced by the present time. As the text itself is not rewritten, a refused
// second-counter time makes the hour of OverSpaceOfTime_1h_FB start anew at that launch.
std::chrono::system_clock::time_point GameController::StoredLaunchTime(const std::string& text,
                                                                       const char* what) const {
  const auto now = Now();
  const auto refused = [&](const char* why) {
    eng::LogError(std::string("GameController: the stored time of the ") + what + " \"" + text + "\" " + why +
                  "; taking now, the stored text is kept");
    return now;
  };
  const std::optional<DateTime> stored = Str2DateTime(text);
  if (!stored) return refused("is not a date");
  const std::optional<std::chrono::system_clock::time_point> at = ToTimePoint(*stored);
  if (!at) return refused("is beyond what the clock can hold");
  // A day of slack for a clock set back or a change of time zone.
  if (*at > now + std::chrono::hours(24)) return refused("is in the future");
  // A time 23 hours ahead still gets here and is returned unchanged, while one 25 hours ahead was
  // refused above.
  return *at;
}

// Scales the picture to cover its parent with its proportions kept, so it may overhang on one
// axis. With the design ratio 1080/1920 = 0.5625, a parent of 1080 x 2400 (0.45) gives 1350 x
// 2400, and a parent of 1536 x 2048 (0.75) gives 1536 x about 2731.
void GameController::SizeSplash() {
  eng::Node* picture = splashRt_.Get();
  const eng::Node* parent = picture ? picture->parent() : nullptr;
  if (!parent) return;
  const eng::Vec2 cover = parent->size();
  // A parent without a size yet would lead to a division by zero below.
  if (cover.x <= 0 || cover.y <= 0) return;
  // A picture already fitted keeps its composition's shape (the wide one on a landscape screen).
  const eng::Vec2 fitted = picture->size();
  const float designRatio = fitted.x > 0 && fitted.y > 0 ? fitted.x / fitted.y : kSplashSize.x / kSplashSize.y;
  if (designRatio > cover.x / cover.y) {
    picture->set_size({cover.y * designRatio, cover.y});
  } else {
    picture->set_size({cover.x, cover.x / designRatio});
  }
}

// Rotation and layout come before the state, so the state runs with the layout of the current
// screen size. The back key is answered after the state has had its frame. During start-up nothing
// here runs, so the start-up state gets no OnUpdate from this method.
void GameController::Update(float dt) {
  if (!gameStateMachine_ || IsState(GameState::Init)) return;
  PollAutoRotation();
  CheckLayout();
  gameStateMachine_->OnUpdate(dt);
  if (services_.app && services_.app->input().BackPressedThisFrame()) EscapeClick();
}

// Unlike Update, this also reaches the start-up state; the check only covers the time before
// Start. FixedUpdate does the same.
void GameController::LateUpdate(float dt) {
  if (gameStateMachine_) gameStateMachine_->OnLateUpdate(dt);
}

void GameController::FixedUpdate(float dt) {
  if (gameStateMachine_) gameStateMachine_->OnFixedUpdate(dt);
}

// The frame rate drops to 1 while the app is away. Saving is skipped during start-up for the
// reason given in OnApplicationQuit.
void GameController::OnApplicationPause(bool paused) {
  RefreshNotification(paused);
  const bool started = gameStateMachine_ && !IsState(GameState::Init);
  if (paused) {
    if (services_.app) services_.app->SetTargetFrameRate(1);
    if (started) SaveGame();
  } else {
    if (services_.app) services_.app->SetTargetFrameRate(settings_.targetFrameRate);
    if (started) language_->CheakLanguangeChange();
  }
}

void GameController::OnApplicationQuit() {
  // The table is not dealt before the start-up ends: saving then would drop the saved game.
  if (gameStateMachine_ && !IsState(GameState::Init)) SaveGame();
}

void GameController::SaveGame() {
  if (const Game* game = Table()) Data().SaveGame(SavedGameOf(*game, Data().GameDifficult()));
}

void GameController::PollAutoRotation() {
  // The old value is compared, so with a period of 6 the calls that see 0 to 4 return and the
  // sixth, seeing 5, resets the counter and reads the setting.
  if (interval++ < kAutoRotatePollFrames - 1) return;
  interval = 0;
  const bool on = rotation_->AutoRotateOn();
  if (on == systeAutoRotate) return;
  systeAutoRotate = on;
  ApplyAutoRotation(on);
}

void GameController::ApplyAutoRotation(bool on) { rotation_->SetAutoRotation(on); }

// The scene's size takes precedence over the app's; with neither, the size is zero.
eng::Vec2 GameController::ScreenNow() const {
  if (const eng::Scene* scene = node().scene()) return scene->screen_size();
  return services_.app ? services_.app->ScreenSize() : eng::Vec2{};
}

// screenSize_ starts at zero, so the first frame with a real size chooses the layout if nothing
// has done so before.
void GameController::CheckLayout() {
  if (!(ScreenNow() == screenSize_)) ChangeLayout();
}

void GameController::ChangeLayout() {
  // Recorded even when there is no layout to change; otherwise CheckLayout would see a difference
  // on every frame.
  screenSize_ = ScreenNow();
  if (!services_.layout) return;
  const bool leftHand = Data().SettingLeftHandMode();
  // With the orientation locked, the stored orientation goes into the choice as a yes or no: 3 and
  // 4 give yes, any other value no.
  if (Data().SettingLockOrientation()) {
    const int orientation = Data().SettingOrientation();
    ApplyLayoutChoice(*services_.layout, ChooseLockedLayout(screenSize_, leftHand, orientation == 3 || orientation == 4));
    return;
  }
  ApplyLayoutChoice(*services_.layout, ChooseLayout(screenSize_, leftHand));
}

void GameController::RefreshNotification(bool paused) {
  if (!paused) {
    notification_->CancelAll();
    return;
  }
  // The texts are looked up at the moment of leaving, so they follow the language in use then. The
  // delay works out at 432000 seconds, which is five days.
  LocalNotification n;
  n.id = notificationIds_.Range(0, INT_MAX);
  n.delaySeconds = kNotificationDelay;
  n.title = settings_.appName;
  n.message = language_->GetString(settings_.msgKey);
  n.ticker = language_->GetString(settings_.tickerKey);
  notification_->Schedule(n);
}

// --- commands ---

void GameController::AdStep() {
  // A set win flag uses up this step: it is cleared and ShowItAD is not called. If it is not set
  // again, the next new deal or replay calls ShowItAD.
  if (ads_->isWinShow()) {
    ads_->SetWinShow(false);
  } else {
    ads_->ShowItAD();
  }
}

// The chooser is asked before the ad step and the count, so a deal it takes over is neither
// counted nor preceded by an ad here. When it calls NewRandomGame again with a next deal set on
// the table, ChooseDeal answers false and the deal goes ahead once.
void GameController::NewRandomGame() {
  Game* game = Table();
  if (!game || !gameStateMachine_) return;
  if (ChooseDeal(nullptr)) return;
  AdStep();
  Data().SetDMMSC(Incremented(Data().DMMSC()));
  // The table must hold the new deal before the state that lays it out is entered.
  game->NewRandom();
  gameStateMachine_->ChangeState(GameState::InitSendCardState);
}

// The chooser is the last condition, so it is called only when one is set, a table exists and no
// next deal is waiting. Without that last test a chosen deal would bring up the question again.
bool GameController::ChooseDeal(std::function<void()> deal) {
  const Game* game = Table();
  return dealChooser_ && game && !game->HasNextDeal() && dealChooser_(std::move(deal));
}

void GameController::Replay() {
  Game* game = Table();
  // While the start-up's first deal is still being chosen there is no deal to play again.
  if (!game || !gameStateMachine_ || IsState(GameState::Init)) return;
  AdStep();
  Data().SetDMMSC(Incremented(Data().DMMSC()));
  game->Replay();
  gameStateMachine_->ChangeState(GameState::InitSendCardState);
}

// The card is stored before the change of state, so the state has it from the moment it is
// entered. The state keeps only a pointer to it. Without a machine or a registered state the
// command is dropped silently.
void GameController::EnterCardState(GameState id, GameCardHandleState* state, Card& c) {
  if (!state || !gameStateMachine_) return;
  state->card = &c;
  gameStateMachine_->ChangeState(id);
}

void GameController::PushRound(Card& c) {
  if (TableLetsPlay()) EnterCardState(GameState::PushRound, pushRoundState, c);
}

void GameController::PushAll(Card& c) {
  if (TableLetsPlay() && Data().SettingTapMove()) EnterCardState(GameState::PushAll, pushAllState, c);
}

// The guards come before the target is written, so a refused move leaves the state's target
// untouched. The cast holds because BuildStates only ever stores a GameCardPushAllState in
// pushAllState.
void GameController::MoveRun(Card& c, GameHeap* to) {
  if (!TableLetsPlay() || !pushAllState) return;
  static_cast<GameCardPushAllState*>(pushAllState)->target = to;
  EnterCardState(GameState::PushAll, pushAllState, c);
}

bool GameController::PlayAllowed() const { return TableLetsPlay(); }

void GameController::Shinrk(Card& c) {
  if (TableLetsPlay()) EnterCardState(GameState::Shinrk, shinrkState, c);
}

void GameController::UseMagic() {
  if (TableLetsPlay() && gameStateMachine_) gameStateMachine_->ChangeState(GameState::Magic);
}

// Also refused when the table returns no standby heap to deal from.
void GameController::SendStandby() {
  if (TableLetsPlay() && Table()->GetStandbyHeap() && gameStateMachine_)
    gameStateMachine_->ChangeState(GameState::SendStandby);
}

// Checks neither the log nor the undo count; TableUndo does both before coming here.
void GameController::Undo() {
  if (TableLetsPlay() && gameStateMachine_) gameStateMachine_->ChangeState(GameState::Undo);
}

void GameController::TableUndo() {
  Game* game = Table();
  if (!game || !game->Playing() || !game->CanPlay() || game->Actions().empty()) return;
  game->set_undoCount(Incremented(game->undoCount()));
  Undo();
}

// Unlike TableUndo, this leaves the undo count alone.
void GameController::TableRedo() {
  Game* game = Table();
  if (!game || !game->Playing() || !game->CanPlay() || !game->CanRedo() || !gameStateMachine_) return;
  gameStateMachine_->ChangeState(GameState::Redo);
}

// If the picture is already gone, only the waiting objects are switched on.
void GameController::CloseSplash() {
  if (eng::Node* picture = splashRt_.Get()) {
    eng::Node* splash = picture->parent();
    // The splash is the picture's parent, unless the picture lies on the screen itself.
    if (splash && splash->parent()) {
      splash->Destroy();
    } else {
      picture->Destroy();
    }
  }
  for (const auto& behaviour : behaviours_)
    if (eng::Node* node = behaviour.Get()) node->SetActive(true);
}

// The flag goes to false first and turns true when the matter is settled: at once if there is no
// receiver, no folder or no file, otherwise at the end of ReadUserPicture.
void GameController::LoadUserBg() {
  lordBgOver = false;
  const auto file = services_.filesDir / USER_BG;
  // With an error code, a failing file check counts as "no file" instead of throwing an exception.
  std::error_code ec;
  if (!services_.useUserBackground || services_.filesDir.empty() || !std::filesystem::exists(file, ec)) {
    lordBgOver = true;
    return;
  }
  StartTask(ReadUserPicture(file, true));
}

// Works as LoadUserBg does, with its own file, receiver and flag.
void GameController::LoadUserCB() {
  lordCBOver = false;
  const auto file = services_.filesDir / USER_CB;
  std::error_code ec;
  if (!services_.useUserCardBack || services_.filesDir.empty() || !std::filesystem::exists(file, ec)) {
    lordCBOver = true;
    return;
  }
  StartTask(ReadUserPicture(file, false));
}

// The path is taken by value because the coroutine outlives the call that started it.
eng::Task GameController::ReadUserPicture(std::filesystem::path file, bool background) {
  // Decoded on a thread of its own, so a large picture does not stall the frames; a read that
  // hangs (a stalled disk) is given up after a while and the game starts without it.
  const UserPictureKind kind = background ? UserPictureKind::Background : UserPictureKind::CardBack;
  // The job gets its own copies of the path and the kind, so its thread does not depend on this
  // coroutine's variables.
  auto job = eng::BackgroundJob<PreparedUserPicture>::Start([file, kind] { return ReadStoredUserPicture(file, kind); });
  constexpr float kUserPictureWaitSeconds = 10;
  float waited = 0;
  const auto* pending = job.get();
  // Asked again as the task runner proceeds, adding up the frame times. At 60 frames a second the
  // wait ends after roughly 600 frames if the job has not finished.
  co_await eng::Until([&waited, pending] {
    if (const eng::TaskRunner* tasks = eng::TaskRunner::Current()) waited += tasks->delta();
    return pending->ready() || waited > kUserPictureWaitSeconds;
  });
  // Readiness is tested again instead of the time, so a picture that finishes just as the wait
  // runs out is still used.
  if (!job->ready()) {
    eng::LogError("LoadImage>>>" + file.string() + ": not read in time; the built-in picture shows");
  } else if (PreparedUserPicture picture = job->Take(); picture.ok()) {
    // Both receivers were checked for presence by LoadUserBg or LoadUserCB before this task was
    // started.
    const auto& use = background ? services_.useUserBackground : services_.useUserCardBack;
    use(std::move(picture.picture), std::move(picture.thumbnail));
  } else {
    // The reader logged why.
    eng::LogError("LoadImage>>>" + file.string() + ": " + picture.error + "; the built-in picture shows");
  }
  (background ? lordBgOver : lordCBOver) = true;
}

// Prefers the app's runner and falls back to the one currently running. With neither, the task is
// dropped and only the log tells of it.
void GameController::StartTask(eng::Task task) {
  eng::TaskRunner* tasks = services_.app ? &services_.app->tasks() : eng::TaskRunner::Current();
  if (!tasks) {
    eng::LogError("GameController: no task runner; a start-up task cannot run");
    return;
  }
  tasks->Start(&node(), std::move(task));
}

// --- the back key and the desktop keys ---

bool GameController::PanelOpen() const { return services_.ui && services_.ui->WhetherWindowDisplay(); }

bool GameController::AtRest() const { return IsState(GameState::Player) || IsState(GameState::GameWin); }

// A homeQuit service replaces quitting the app; the two are never both called.
void GameController::Quit() {
  if (services_.homeQuit) {
    services_.homeQuit();
  } else if (services_.app) {
    services_.app->Quit();
  }
}

// The first taker wins: an ad that handles the key itself, then a local ad that is closed, then
// the quit question if no panel is open, and finally the top panel.
void GameController::EscapeClick() {
  // A full-screen ad of the client's own (the desktop's house video) answers the key itself.
  if (ads_->TakesBackKey()) return;
  if (ads_->IsItLocalADShow()) {
    ads_->CloseItLocalAD();
    return;
  }
  UIManager* ui = services_.ui;
  // PanelOpen is false without a UI manager, so the code after this block can use ui without
  // checking it.
  if (!PanelOpen()) {
    // The question may be answered after the controller is gone; the handle then yields null and
    // nothing happens.
    const eng::Handle<GameController> self(this);
    panels_->PrepareConfirm([language = language_] { return language->GetString(kQuitQuestion); }, [self] {
      if (GameController* controller = self.Get()) controller->Quit();
    });
    if (ui) ui->Open(UIPanelType::confirm);
    return;
  }
  // During the first deal the key closes nothing until the tutorial shows its last page.
  if (IsState(GameState::FirstSendCardState) && !panels_->TutorialOnLastPage()) return;
  // The win and coin panels get the key as a press of their own button first, and are closed here
  // only if they answer false.
  switch (ui->GetTop()) {
    case UIPanelType::win:
      if (!panels_->WinContinue()) ui->Close();
      return;
    case UIPanelType::getcoin:
      if (!panels_->GetCoinClick()) ui->Close();
      return;
    default: ui->Close();
  }
}

// The order of the tests matters: full screen works even before there is a machine, and Back comes
// before the open-panel test because closing panels is part of its job. The remaining keys are
// ignored while a panel is open.
void GameController::KeyCommand(DesktopKey key) {
  if (key == DesktopKey::FullScreen) {
    if (services_.app) services_.app->SetFullscreen(!services_.app->fullscreen());
    return;
  }
  if (!gameStateMachine_ || IsState(GameState::Init)) return;
  if (key == DesktopKey::Back) {
    EscapeClick();
    return;
  }
  if (PanelOpen()) return;
  switch (key) {
    case DesktopKey::NewGame:
      if (AtRest()) NewRandomGame();
      break;
    case DesktopKey::Replay:
      if (AtRest()) Replay();
      break;
    case DesktopKey::Undo: TableUndo(); break;
    case DesktopKey::Deal: SendStandby(); break;
    case DesktopKey::Hint: HintCommand(); break;
    case DesktopKey::Magic: MagicButtonClick(); break;
    default: break;
  }
}

// Space is also the deal key, so returning true here keeps one press from continuing and dealing
// as well. The answer of WinContinue is not used, so unlike the back key this does not close the
// panel when it is false.
bool GameController::WinPanelKey(SDL_Keycode key) {
  const bool confirm = key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE;
  if (!confirm || !services_.ui || services_.ui->GetTop() != UIPanelType::win) return false;
  panels_->WinContinue();
  return true;
}

// Each handler may consume the key: the win panel first, then the table keys, which get the whole
// event, and last the desktop commands.
void GameController::OnKey(const SDL_KeyboardEvent& event) {
  if (event.type != SDL_KEYDOWN || event.repeat) return;
  if (WinPanelKey(event.keysym.sym)) return;
  if (HandleTableKey(*this, event)) return;
  if (const auto key = DesktopKeyFor(event.keysym.sym)) KeyCommand(*key);
}

// --- counters and times ---

bool GameController::OverSpaceOfTime_1h_FB() const { return Now() >= firstInTime_FB_ + std::chrono::hours(1); }

int GameController::CoinsCount() const { return Data().CoinCount(); }

// The panel is given the count read back from the store, not the argument, so it shows what was
// really kept. SetMagicCount does the same for wands.
void GameController::SetCoinsCount(int coins) {
  Data().SetCoinCount(coins);
  panels_->RefreshCoinCount(Data().CoinCount());
}

int GameController::MagicCount() const { return Data().MagicCount(); }

void GameController::SetMagicCount(int wands) {
  Data().SetMagicCount(wands);
  panels_->RefreshMagicCount(Data().MagicCount());
}

// A supplied clock replaces the system's for the launch times and the one-hour check alike, so
// both are measured on the same clock.
std::chrono::system_clock::time_point GameController::Now() const {
  return services_.now ? services_.now() : std::chrono::system_clock::now();
}
