#pragma once
// The game scene's controller, reached through GameController::Instance(): it holds the card
// timings, owns the game state machine and its thirteen states, counts launches, drives the
// machine once per frame, follows the screen's size and rotation, answers the back key and the
// desktop keys, saves the game when the app leaves, and is the single entry point of every game
// command. Play commands are refused unless the table lets the player act (Game::CanPlay); new
// games have no guard.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "data/saved_game.h"
#include "engine/clock.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/task.h"
#include "flow/game_controller_services.h"
#include "flow/game_state.h"
#include "flow/state_base.h"
#include "platform/game_ad_policy.h"
#include "platform/return_notification.h"
#include "platform/screen_rotation.h"
#include "play/action_magic.h"
#include "play/play_services.h"

class Card;
class Game;
class GameCardHandleState;
class GameHeap;

// The desktop keys, each a command through the controller.
enum class DesktopKey { NewGame, Replay, Undo, Deal, Back, FullScreen, Hint, Magic };

// The key's command, if it has one: N new game, R replay, Z (also with Ctrl) undo, Space or D
// deal from the stock, H hint, W the magic wand's question, Escape back, F11 full screen.
std::optional<DesktopKey> DesktopKeyFor(SDL_Keycode key);

// The table as the saved game stores it, at difficulty `difficulty`.
SavedGame SavedGameOf(const Game& game, int difficulty);

class GameController : public eng::Behaviour, public MagicRefund {
 public:
  static constexpr std::string_view USER_BG = "userdefined-background";
  static constexpr std::string_view USER_CB = "userdefined_backcard";
  // The system auto-rotate setting is read again every this many frames.
  static constexpr int kAutoRotatePollFrames = 6;
  // The return notification comes this long after the app leaves.
  static constexpr float kNotificationDelay = 5 * 24 * 3600.0f;
  // The splash picture's design size.
  static constexpr eng::Vec2 kSplashSize{1080, 1920};

  // The creation step: copies the timings into the cards and panels, sets the frame rate, keeps
  // the screen awake and publishes the instance. The table must exist before Start. `play` is
  // handed to the waiting, move and win states, its bottom bar, layout and pointer filled in from
  // `services` where missing.
  explicit GameController(GameControllerSettings settings = {}, GameControllerServices services = {},
                          PlayServices play = {});
  ~GameController() override;
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // The controller of the running scene, or none.
  static GameController* Instance();

  // --- engine calls ---
  // Reads the auto-rotate setting, builds the machine with its states, counts the launch,
  // sizes the splash and enters the start-up state.
  void Start() override;
  // Outside the start-up state: polls auto-rotation, re-chooses the layout when the screen size
  // changed, runs the current state and answers the back key.
  void Update(float dt) override;
  void LateUpdate(float dt) override;
  void FixedUpdate(float dt) override;
  // Leaving: schedules the return notification, lowers the frame rate and saves the game (not
  // during start-up). Returning: cancels the notifications, restores the frame rate and checks
  // the system language.
  void OnApplicationPause(bool paused) override;
  // Saves the game.
  void OnApplicationQuit() override;

  // --- commands ---
  // A new random deal, or the same deal again, each after the ad step and counted; the animated
  // deal follows. No guard: a game still in play counts as lost.
  void NewRandomGame();
  void Replay();
  // Card commands: the drop of a dragged run, tap-to-move (only with the tap-move setting) and
  // re-laying a tapped card's column.
  void PushRound(Card& c);
  void PushAll(Card& c);
  void Shinrk(Card& c);
  // Moves the run from `c` as tap-to-move does, whatever the tap-move setting: onto `to` when it
  // accepts the run, else onto the tap-to-move target (keyboard play, a solver's line).
  void MoveRun(Card& c, GameHeap* to = nullptr);
  // The play commands are allowed now: a game in play and the player may act.
  bool PlayAllowed() const;
  // Asked by NewRandomGame and by the start-up's first deal when no deal was chosen beforehand;
  // answering true means it takes the deal over: it chooses a number, then calls the deal it was
  // given (none: NewRandomGame). No chooser: deal at once.
  using DealChooser = std::function<bool(std::function<void()> deal)>;
  void SetDealChooser(DealChooser chooser) { dealChooser_ = std::move(chooser); }
  // True when the chooser took the deal `deal` over (see SetDealChooser).
  bool ChooseDeal(std::function<void()> deal);
  // Enters the magic wand's state.
  void UseMagic();
  // The magic button's command: only while a game is in play and the player may act, stops the
  // hints and asks whether to use a wand (with none left, says so in the message strip).
  void MagicButtonClick();
  // The hint button's command: stops the hints and shows them from the first.
  void HintCommand();
  // An undone wand use: the wand count + 1 and the wands used in this game − 1 (not below 0).
  void GiveBackMagic() override;
  // Deals the next stock pile; refused too when every pile is dealt.
  void SendStandby();
  // Enters the undo state; TableUndo is the player's way in.
  void Undo();
  // The table's undo command as the player gives it: only while a game is in play, the player
  // may act and the log holds a record; counts the undo and enters the undo state.
  void TableUndo();
  // Redoes what undo took back last, while the table is in play and something is to redo.
  void TableRedo();
  // Saves the game on the table (after every completed action, on pause and on quit).
  void SaveGame();
  // Chooses the layout for the current screen size and the left-hand setting.
  void ChangeLayout();
  // Removes the splash and switches on the objects that wait for it.
  void CloseSplash();
  // Start the start-up reads of the player's own background and card back.
  void LoadUserBg();
  void LoadUserCB();
  // The back key.
  void EscapeClick();
  // A desktop key. Outside the start-up the play keys act while no panel is open: undo and deal
  // through their commands' guards, new game and replay only while the table is at rest (the
  // player may act, or the game is won). Full screen acts always.
  void KeyCommand(DesktopKey key);
  // The app's key callback: a key going down (not its repeats) runs its command; Enter and
  // Space on the win panel are its continue button.
  void OnKey(const SDL_KeyboardEvent& event);

  // --- state ---
  // The machine; none before Start.
  GameStateMachine* gameStateMachine() const { return gameStateMachine_.get(); }
  bool IsState(GameState id) const { return gameStateMachine_ && gameStateMachine_->IsState(id); }
  // The start-up reads of the player's own pictures are over (or were not needed).
  bool LordBgOver() const { return lordBgOver; }
  bool LordCBOver() const { return lordCBOver; }
  // First launch of the app, and the first launch the second counter counted.
  std::chrono::system_clock::time_point FirstInTime() const { return firstInTime_; }
  std::chrono::system_clock::time_point FirstInTime_FB() const { return firstInTime_FB_; }
  // An hour has passed since FirstInTime_FB.
  bool OverSpaceOfTime_1h_FB() const;
  // The screen size the layout was last chosen for.
  eng::Vec2 ScreenSize() const { return screenSize_; }
  // The stored coin and wand counts; setting one stores it and refreshes its counter panel.
  int CoinsCount() const;
  void SetCoinsCount(int coins);
  int MagicCount() const;
  void SetMagicCount(int wands);

  // --- what the states reach (the defaults stand in for parts not given) ---
  const GameControllerSettings& settings() const { return settings_; }
  DataManager& Data() const;
  UIManager* UI() const { return services_.ui; }
  AdaptiveController* Layout() const { return services_.layout; }
  GameLanguage& Language() const { return *language_; }
  GameBottomBar& Bar() const { return *bottomBar_; }
  ControllerPanels& Panels() const { return *panels_; }
  GameAudio& Audio() const { return *audio_; }
  GameAdPolicy& AD() const { return *ads_; }
  ScreenRotation& Rotation() const { return *rotation_; }
  const GameControllerServices& services() const { return services_; }
  // Runs a task hosted by the controller's node.
  void StartTask(eng::Task task);

 private:
  // Enter or Space while the win panel is on top: its continue; false for any other key or panel.
  bool WinPanelKey(SDL_Keycode key);
  void BuildStates();
  void CountLaunches();
  void SizeSplash();
  void AdStep();
  void EnterCardState(GameState id, GameCardHandleState* state, Card& c);
  void PollAutoRotation();
  void CheckLayout();
  eng::Vec2 ScreenNow() const;
  void ApplyAutoRotation(bool on);
  void RefreshNotification(bool paused);
  void Quit();
  bool PanelOpen() const;
  bool AtRest() const;
  std::chrono::system_clock::time_point Now() const;
  std::chrono::system_clock::time_point StoredLaunchTime(const std::string& text, const char* what) const;
  eng::Task ReadUserPicture(std::filesystem::path file, bool background);

  GameControllerSettings settings_;
  GameControllerServices services_;
  PlayServices play_;

  NoGameLanguage noLanguage_;
  NullGameBottomBar nullBottomBar_;
  NullControllerPanels nullPanels_;
  NullGameAudio nullAudio_;
  DesktopAdPolicy desktopAds_;
  DesktopReturnNotification desktopNotification_;
  DesktopScreenRotation desktopRotation_;
  GameLanguage* language_;
  GameBottomBar* bottomBar_;
  ControllerPanels* panels_;
  GameAudio* audio_;
  GameAdPolicy* ads_;
  ReturnNotification* notification_;
  ScreenRotation* rotation_;

  eng::Handle<eng::Node> splashRt_;
  std::vector<eng::Handle<eng::Node>> behaviours_;
  // Draws notification ids without touching the game's own random generator.
  eng::Random notificationIds_;

  std::unique_ptr<GameStateMachine> gameStateMachine_;
  DealChooser dealChooser_;
  GameCardHandleState* pushRoundState = nullptr;
  GameCardHandleState* pushAllState = nullptr;
  GameCardHandleState* shinrkState = nullptr;

  std::chrono::system_clock::time_point firstInTime_{};
  std::chrono::system_clock::time_point firstInTime_FB_{};
  bool systeAutoRotate = false;
  int interval = 0;
  eng::Vec2 screenSize_{};
  bool lordBgOver = false;
  bool lordCBOver = false;
};
