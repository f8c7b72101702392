/*
 * Runs the solver's offers on the table from one per-frame Update, together with the field for
 * typing a deal number. Three activities keep their state between frames: the caret, the search
 * for a winnable deal on a worker, and the playing of a winning line copied from the watch. Button
 * presses and keys merely start or stop these; the steps themselves wait for Update. AttachSolver
 * makes the watch first, then the strip, then this component, and finally hands the controller a
 * chooser that leads to ChooseDeal. WireNumberEntry connects the app's text and back key.
 */
#include "flow/solver_play.h"

#include <SDL.h>

#include "core/deal_order.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/button.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/pointer.h"
#include "engine/template.h"
#include "engine/text.h"
#include "engine/wake.h"
#include "text/language_manager.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "play/solver_table.h"
#include "play/solver_watch.h"
#include "solver/solver_worker.h"

namespace {

// Takes the first node of that name in the order ForEach visits them and ignores later ones; null
// when there is none.
eng::Node* Find(eng::Node& root, const char* name) {
  eng::Node* found = nullptr;
  root.ForEach([&](eng::Node& n) {
    if (!found && n.name() == name) found = &n;
  });
  return found;
}

// Sets the state only when it differs, so the per-frame callers do not switch a node again and
// again. A handle with no node is skipped, which lets the rest run without a strip.
void Show(const eng::Handle<eng::Node>& node, bool on) {
  if (eng::Node* n = node.Get(); n && n->active_self() != on) n->SetActive(on);
}

}  // namespace

// The worker's callback posts a wake request, so that a frame comes to collect the answer in
// StepChoice.
SolverPlay::SolverPlay(SolverPlayServices services, SolverWatch& watch, eng::Node* strip)
    : services_(std::move(services)), watch_(watch), dealWorker_(std::make_unique<solver::SolverWorker>([] { eng::WakeRequests::PostFromAnyThread(); })) {
  Build(strip);
}

// Defined where SolverWorker is a complete type, as the unique_ptr to it needs.
SolverPlay::~SolverPlay() = default;

void SolverPlay::Build(eng::Node* root) {
  if (!root) {
    eng::LogError("SolverPlay: no template for the solver's strip; its notice and buttons do not show");
    return;
  }
  notice_ = Find(*root, "Notice");
  rewind_ = Find(*root, "RewindButton");
  finish_ = Find(*root, "FinishButton");
  waiting_ = Find(*root, "Waiting");
  focus_ = Find(*root, "KeyFocus");
  const eng::Handle<SolverPlay> self(this);
  OnClick(*root, "RewindButton", [self] {
    if (SolverPlay* play = self.Get(); play && play->watch_.Rewind()) Show(play->notice_, false);
  });
  OnClick(*root, "FinishButton", [self] {
    if (SolverPlay* play = self.Get()) play->StartFinish();
  });
  entry_ = Find(*root, "NumberEntry");
  typed_ = Find(*root, "Typed");
  for (char d = '0'; d <= '9'; ++d) {
    const std::string name = std::string("Key") + d;
    // The digit is captured by value, so each key keeps its own rather than the loop's last one.
    OnClick(*root, name.c_str(), [self, d] {
      if (SolverPlay* play = self.Get()) play->Type(d);
    });
  }
  OnClick(*root, "KeyDel", [self] {
    if (SolverPlay* play = self.Get()) play->EraseDigit();
  });
  OnClick(*root, "KeyGo", [self] {
    if (SolverPlay* play = self.Get()) play->PlayTyped();
  });
  OnClick(*root, "EntryClose", [self] {
    if (SolverPlay* play = self.Get()) play->CloseEntry();
  });
}

// A missing button is logged and skipped; the other buttons are still wired.
void SolverPlay::OnClick(eng::Node& root, const char* name, std::function<void()> action) {
  eng::Node* n = Find(root, name);
  auto* button = n ? n->GetComponent<eng::Button>() : nullptr;
  if (!button) {
    eng::LogError(std::string("SolverPlay: the strip has no button ") + name);
    return;
  }
  button->OnClick().Add(std::move(action));
}

// StepFinish runs before UpdateFinish, so in the frame a line ends the finish button is judged
// with finishing_ already cleared.
void SolverPlay::Update(float dt) {
  if (!services_.game || !services_.data) return;
  BlinkCaret(dt);
  StepChoice();
  UpdateNotice();
  StepFinish();
  UpdateFinish();
}

bool SolverPlay::AllFaceUp() const {
  for (const GameHeap& gh : services_.game->GHS())
    if (!gh.UnKnow().empty()) return false;
  return true;
}

// The rewind button follows the notice but also needs an earlier winnable position to go back to;
// without one the notice shows alone.
void SolverPlay::UpdateNotice() {
  const bool lost = services_.data->SettingNoWinNotice() && services_.game->Playing() && !watch_.Rewinding() &&
                    watch_.verdict() == solver::Verdict::Lost;
  Show(notice_, lost);
  if (lost) Show(rewind_, watch_.LastWinnable().has_value());
}

// The button needs a table at rest with no hidden cards and a proved win whose line still has
// moves. It stays away while a line is being played.
void SolverPlay::UpdateFinish() {
  const Game& game = *services_.game;
  const bool offer = !finishing_ && game.Playing() && game.CanPlay() && AllFaceUp() &&
                     watch_.verdict() == solver::Verdict::Winnable && !watch_.line().empty();
  Show(finish_, offer);
}

// Checks the verdict and the line again, since a press can come after the state that showed the
// button. The line is copied, so later changes in the watch do not alter the moves being played.
// UINT64_MAX as the revision means that no step has been sent yet, which keeps the first frame
// from counting as stalled.
bool SolverPlay::StartFinish() {
  if (watch_.verdict() != solver::Verdict::Winnable || watch_.line().empty() || !services_.game->CanPlay())
    return false;
  finishing_ = true;
  finishLine_ = watch_.line();
  finishNext_ = 0;
  finishRevision_ = UINT64_MAX;
  Show(finish_, false);
  return true;
}

// Sends at most one step a frame, and only when the table can be played. Each step notes the
// revision before it acts: if that was 41 and the table is at rest again still at 41, the step had
// no effect and the playing stops. A touch, a finished game or the end of the line stops it too.
void SolverPlay::StepFinish() {
  if (!finishing_) return;
  Game& game = *services_.game;
  GameController* controller = GameController::Instance();
  const bool touched = services_.input && services_.input->PrimaryDownThisFrame();
  // A step that left the table as it was did not happen: the line no longer fits.
  const bool stalled = finishRevision_ != UINT64_MAX && game.CanPlay() && game.Revision() == finishRevision_;
  if (touched || stalled || !controller || !game.Playing() || finishNext_ >= finishLine_.size()) {
    finishing_ = false;
    return;
  }
  // The next step starts in the frame the table comes to rest.
  eng::WakeNow();
  if (!game.CanPlay()) return;
  // The index moves on and the revision is noted before the command goes out, because the command
  // may change the revision at once.
  const solver::Move move = finishLine_[finishNext_++];
  finishRevision_ = game.Revision();
  if (move.kind == solver::Move::Kind::Deal) {
    controller->SendStandby();
    return;
  }
  GameHeap* from = game.Table().ColumnAt(move.from);
  GameHeap* to = game.Table().ColumnAt(move.to);
  // The run is named by its first card: with 8 cards in the column and a count of 3, that is
  // Item(5). The count is checked against the movable run first, so the index cannot reach below
  // it.
  Card* first = from && move.count <= from->CanMoveCount() ? from->Item(from->Count() - move.count) : nullptr;
  if (!first || !to || !to->CanPush(*first)) {
    finishing_ = false;
    return;
  }
  controller->MoveRun(*first, to);
}

namespace {

constexpr const char* kBadNumber = "牌局编号是 0 到 4294967295 之间的整数";
// The caret is on, then off, this long each.
constexpr float kCaretBlink = 0.53f;

}  // namespace

// Starts from an empty field each time. SDL_StartTextInput makes SDL deliver typed characters as
// text events, which is how the digits get here.
void SolverPlay::OpenNumberEntry() {
  digits_.clear();
  caretTime_ = 0;
  caretOn_ = true;
  ShowTyped();
  Show(entry_, true);
  SDL_StartTextInput();
}

bool SolverPlay::NumberEntryOpen() const {
  const eng::Node* entry = entry_.Get();
  return entry && entry->active_self();
}

// Answers true even for keys it does nothing with, so they go no further. Digits are not handled
// here, or they would be entered twice.
bool SolverPlay::OnEntryKey(const SDL_KeyboardEvent& event) {
  if (!NumberEntryOpen()) return false;
  const SDL_Keycode key = event.keysym.sym;
  if (key == SDLK_BACKSPACE) {
    EraseDigit();
  } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    PlayTyped();
  } else if (key == SDLK_ESCAPE) {
    CloseEntry();
  } else if (key == SDLK_v && (event.keysym.mod & KMOD_CTRL)) {
    Paste();
  }
  // Digits arrive as text.
  return true;
}

// Filters byte by byte: "12a3" types 123 and gives one message, however many characters were
// refused.
bool SolverPlay::OnEntryText(std::string_view utf8) {
  if (!NumberEntryOpen()) return false;
  bool refused = false;
  for (const char c : utf8) {
    if (c >= '0' && c <= '9') {
      Type(c);
    } else {
      refused = true;
    }
  }
  if (refused && services_.message) services_.message(kBadNumber);
  return true;
}

// Trims first because OnEntryText would refuse the spaces with a message. The view points into
// SDL's buffer, so that is freed only after the text has been used.
void SolverPlay::Paste() {
  if (!SDL_HasClipboardText()) return;
  char* clip = SDL_GetClipboardText();
  std::string_view text = clip ? clip : "";
  // The spaces and line ends that come with a copied number are not part of it.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  OnEntryText(text);
  SDL_free(clip);
}

// The field holds up to 11 digits, one more than 4294967295 has; a twelfth is dropped silently.
// Typing also restarts the caret in its lit phase.
void SolverPlay::Type(char digit) {
  // One digit past the longest number, so that a number out of range gets its message.
  if (digits_.size() <= 10) digits_ += digit;
  caretTime_ = 0;
  caretOn_ = true;
  ShowTyped();
}

void SolverPlay::EraseDigit() {
  if (!digits_.empty()) digits_.pop_back();
  caretTime_ = 0;
  caretOn_ = true;
  ShowTyped();
}

// Asks for a frame at the next change of the caret: 0.5 s into a phase, that is 0.03 s away.
void SolverPlay::BlinkCaret(float dt) {
  if (!NumberEntryOpen()) return;
  caretTime_ += dt;
  if (caretTime_ >= kCaretBlink) {
    caretTime_ = 0;
    caretOn_ = !caretOn_;
    ShowTyped();
  }
  eng::WakeIn(kCaretBlink - caretTime_);
}

void SolverPlay::ShowTyped() {
  eng::Node* typed = typed_.Get();
  if (auto* text = typed ? typed->GetComponent<eng::Text>() : nullptr) text->set_text(digits_ + (caretOn_ ? "|" : ""));
}

void SolverPlay::CloseEntry() {
  Show(entry_, false);
  SDL_StopTextInput();
}

// A number that does not parse leaves the field open with its digits, so it can be corrected. The
// number is set before the new game is asked for, so that this deal can use it.
void SolverPlay::PlayTyped() {
  const auto number = ParseDealNumber(digits_);
  if (!number) {
    if (services_.message) services_.message(kBadNumber);
    return;
  }
  CloseEntry();
  GameController* controller = GameController::Instance();
  if (!controller || !services_.game) return;
  services_.game->SetNextDealNumber(*number);
  controller->NewRandomGame();
}

// The 3 skipped is the length of "{0}". Without a language manager, deal 25 reads "#25"; a
// translation that lacks the placeholder gets the number appended after a space.
std::string DealNumberLine(const Game* game) {
  const auto number = game ? game->DealNumber() : std::nullopt;
  if (!number) return {};
  const LanguageManager* lm = LanguageManager::Instance();
  const std::string format = lm ? lm->GetString("牌局编号 {0}") : std::string("#{0}");
  const size_t at = format.find("{0}");
  const std::string digits = std::to_string(*number);
  return at == std::string::npos ? format + " " + digits : format.substr(0, at) + digits + format.substr(at + 3);
}

// While a search is under way a further request also answers true, but its callback is dropped and
// the first one stays. The difficulty is fixed at the start, so a setting changed meanwhile does
// not affect this search.
bool SolverPlay::ChooseDeal(std::function<void()> deal) {
  if (!services_.data || !services_.data->SettingWinnableOnly()) return false;
  if (choosing_) return true;
  choosing_ = Choice{std::chrono::steady_clock::now(), 0, 0, services_.data->SettingDifficulty(), std::move(deal)};
  AskNextDeal();
  return true;
}

// Draws a random deal number and submits its position; the ticket ties the coming answer to this
// candidate. choosing_ must be set.
void SolverPlay::AskNextDeal() {
  choosing_->candidate = eng::Random::Global().engine()();
  const solver::Position deal = PositionOfDeal(DealOrderForNumber(choosing_->candidate), choosing_->difficulty);
  choosing_->ticket = dealWorker_->Submit(deal, kDealStates);
}

// A win ends the search at once; a lost or undecided candidate leads to the next one while the
// budget lasts. At 40 ms the next wake is 60 ms off, for the indicator; at 300 ms it is 1700 ms
// off, for the give-up. An answer with another ticket is ignored.
void SolverPlay::StepChoice() {
  if (!choosing_) return;
  const auto waited = std::chrono::steady_clock::now() - choosing_->started;
  Show(waiting_, waited >= kIndicatorAfter);
  // The indicator and the give-up each come at a moment of their own.
  const auto next = waited < kIndicatorAfter ? kIndicatorAfter - waited : kDealBudget - waited;
  eng::WakeIn(std::chrono::duration<double>(next).count());
  const auto answer = dealWorker_->TakeAnswer();
  if (answer && answer->ticket == choosing_->ticket) {
    if (answer->result.verdict == solver::Verdict::Winnable) return DealChosen(choosing_->candidate, true);
    // An undecided deal may still be winnable, so the latest one is kept for the give-up.
    if (answer->result.verdict == solver::Verdict::Unknown) fallback_ = choosing_->candidate;
    if (waited < kDealBudget) return AskNextDeal();
  } else if (waited < kDealBudget) {
    return;
  }
  // Out of time: the worker is told to stop, and the undecided deal is taken, or else the current
  // candidate, with proved false.
  dealWorker_->Cancel();
  DealChosen(fallback_.value_or(choosing_->candidate), false);
}

// The callback is moved out and the choice cleared before anything is dealt, so a ChooseDeal made
// during the deal starts a new search instead of being taken for a repeat.
void SolverPlay::DealChosen(uint32_t number, bool proved) {
  const std::function<void()> deal = std::move(choosing_->deal);
  choosing_.reset();
  fallback_.reset();
  Show(waiting_, false);
  if (!proved && services_.message) services_.message("没有找到能赢的牌局，发一局普通的牌");
  GameController* controller = GameController::Instance();
  if (!controller || !services_.game) return;
  services_.game->SetNextDealNumber(number);
  if (deal) {
    deal();
  } else {
    controller->NewRandomGame();
  }
}

SolverWatch* AttachSolver(eng::Node& root, eng::Node& above, eng::Assets& assets, SolverPlayServices services,
                          std::function<void(eng::Node&)> bind, eng::Handle<SolverPlay>* play) {
  eng::Node* node = root.AddChild("SolverPlay");
  node->set_anchors({0, 0}, {1, 1});
  node->set_size_delta({0, 0});
  // Taking the index of `above` puts this node just beneath it in drawing order.
  node->SetSiblingIndex(above.SiblingIndex());
  Game& game = *services.game;
  DataManager* data = services.data;
  SolverWatchHooks hooks;
  // The check also runs with the notice off once every card is face up, for the finish button.
  hooks.enabled = [data, &game] {
    if (data && data->SettingNoWinNotice()) return true;
    for (const GameHeap& gh : game.GHS())
      if (!gh.UnKnow().empty()) return false;
    return true;
  };
  hooks.undo = [] {
    if (auto* gc = GameController::Instance()) gc->TableUndo();
  };
  SolverWatch* watch = node->AddComponent<SolverWatch>(game, std::move(hooks));
  eng::Archive* archive = assets.Open("solverbar");
  const auto strip = archive ? archive->LoadTemplate("SolverBar") : nullptr;
  eng::Node* built = strip ? eng::Instantiate(*strip, *node) : nullptr;
  if (built && bind) bind(*built);
  // The services are moved only here, after game and data were read from them. A null strip still
  // gives a working component, so winnable deals can be chosen without the buttons.
  SolverPlay* solverPlay = node->AddComponent<SolverPlay>(std::move(services), *watch, built);
  if (play) *play = solverPlay;
  if (auto* gc = GameController::Instance()) {
    // Holds a handle rather than a pointer, so once the component is gone the chooser answers
    // false instead of reaching a dead object.
    gc->SetDealChooser([self = eng::Handle<SolverPlay>(solverPlay)](std::function<void()> deal) {
      SolverPlay* p = self.Get();
      return p && p->ChooseDeal(std::move(deal));
    });
  }
  return watch;
}

// The back key is used up only while the field is open; otherwise the handler answers false. Both
// handlers look the component up through its handle, so they may outlive it.
void WireNumberEntry(eng::App& app, eng::Handle<SolverPlay> play) {
  app.on_text = [play](const char* utf8) {
    if (SolverPlay* p = play.Get()) p->OnEntryText(utf8);
  };
  app.on_back = [play] {
    SolverPlay* p = play.Get();
    if (!p || !p->NumberEntryOpen()) return false;
    p->CloseEntry();
    return true;
  };
}
