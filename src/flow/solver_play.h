#pragma once
// What the solver gives the player on the table, each behind its setting: the quiet "no win from
// here" notice with its rewind button, the finish button that plays a winning line as normal
// animated moves (any touch stops it), and winnable deals only, drawn by number on a worker
// thread while a small indicator shows. It lives on a node of its own over the interface, built
// from the "solverbar" template, and drives the table only through the controller's commands.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "engine/handle.h"
#include "engine/node.h"
#include "solver/solver.h"

namespace eng {
class Input;
class Template;
}  // namespace eng

class DataManager;
class Game;
class SolverWatch;
namespace solver {
class SolverWorker;
}

struct SolverPlayServices {
  Game* game = nullptr;
  DataManager* data = nullptr;
  eng::Input* input = nullptr;
  // Shows a short message on the message strip.
  std::function<void(const std::string& key)> message;
};

class SolverPlay : public eng::Behaviour {
 public:
  // Positions a candidate deal may cost the search for a winnable deal.
  static constexpr uint64_t kDealStates = 200'000;
  // The wait for a winnable deal shows its indicator after this long and gives up after this.
  static constexpr std::chrono::milliseconds kIndicatorAfter{100};
  static constexpr std::chrono::milliseconds kDealBudget{2000};

  // Drives the strip built from its template (`strip`, may be null: nothing shows, logged).
  // Every service must outlive the component.
  SolverPlay(SolverPlayServices services, SolverWatch& watch, eng::Node* strip);
  ~SolverPlay() override;

  void Update(float dt) override;

  // The controller's deal chooser: with winnable deals only on, starts looking for a winnable
  // deal number and answers true, then sets it as the next deal and calls `deal` (none: the
  // controller's NewRandomGame); else false.
  bool ChooseDeal(std::function<void()> deal = nullptr);
  bool ChoosingDeal() const { return choosing_.has_value(); }
  bool Finishing() const { return finishing_; }
  // Starts playing the winning line (the finish button).
  bool StartFinish();
  // Shows the typing of a deal number, a text field with a caret (digits typed, pasted or by the
  // keypad; Enter or OK deals it) and turns text input on.
  void OpenNumberEntry();
  bool NumberEntryOpen() const;
  // Closes the typing and turns text input off.
  void CloseEntry();
  // Keys while the typing is open (Backspace, Enter, Escape, Ctrl+V pastes); every key is the
  // field's then, so none acts on the table below. Answers whether used.
  bool OnEntryKey(const SDL_KeyboardEvent& event);
  // Text typed into the field: digits are kept, anything else is refused with a message.
  // Answers whether the field was open.
  bool OnEntryText(std::string_view utf8);
  // What the field shows: the digits so far.
  const std::string& TypedDigits() const { return digits_; }
  // The keyboard focus frame, for the keyboard's own code; none without the strip.
  eng::Node* FocusFrame() const { return focus_.Get(); }

 private:
  void Build(eng::Node* strip);
  void OnClick(eng::Node& root, const char* name, std::function<void()> action);
  void UpdateNotice();
  void UpdateFinish();
  void StepFinish();
  void StepChoice();
  void AskNextDeal();
  void DealChosen(uint32_t number, bool proved);
  bool AllFaceUp() const;
  void Type(char digit);
  void EraseDigit();
  void PlayTyped();
  void Paste();
  void ShowTyped();
  void BlinkCaret(float dt);

  SolverPlayServices services_;
  SolverWatch& watch_;
  std::unique_ptr<solver::SolverWorker> dealWorker_;
  eng::Handle<eng::Node> notice_, rewind_, finish_, waiting_, focus_, entry_, typed_;
  std::string digits_;
  // Time since the caret last turned on; it blinks while the field is open.
  float caretTime_ = 0;
  bool caretOn_ = true;

  bool finishing_ = false;
  std::vector<solver::Move> finishLine_;
  size_t finishNext_ = 0;
  uint64_t finishRevision_ = 0;

  struct Choice {
    std::chrono::steady_clock::time_point started;
    uint32_t candidate = 0;
    uint64_t ticket = 0;
    int difficulty = 0;
    std::function<void()> deal;
  };
  std::optional<Choice> choosing_;
  // The best candidate so far that was not proved lost.
  std::optional<uint32_t> fallback_;
};

namespace eng {
class App;
class Assets;
}

// Gives the typing of a deal number the app's text and, while it is open, its back key.
void WireNumberEntry(eng::App& app, eng::Handle<SolverPlay> play);

// "Deal #N" in the player's language for the deal on the table; empty when it has none.
std::string DealNumberLine(const Game* game);

// Builds the solver's watch and strip on a node of their own under `root`, drawn just below
// its child `above`, and gives the controller its deal chooser. Answers the watch.
SolverWatch* AttachSolver(eng::Node& root, eng::Node& above, eng::Assets& assets, SolverPlayServices services,
                          std::function<void(eng::Node&)> bind, eng::Handle<SolverPlay>* play = nullptr);
