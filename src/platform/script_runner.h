#pragma once
// The scripted mode: one command a line, from a file or standard input, driving the game through
// ScriptHost, with one JSON line written for each command that answers (state, log, screenshot,
// and every refused command). Commands that take time (frames, wait) keep the runner busy for
// that many frames; the app keeps running frames meanwhile, so a real window takes real input
// between commands.
//
// Commands: frames N, wait SECONDS, down|move|up|tap X Y, drag X1 Y1 X2 Y2 STEPS, tapcard ID,
// dragcard ID COLUMN, button NAME (a press where the named button or switch of the top panel,
// or of the bars with no panel open, can be reached), key [ctrl+|shift+|alt+]n|r|z|y|enter|space|d|h|w|v|f11|left|right|up|
// down|tab|backspace, key back, resize W H, pause, resume, quit, deal DIFFICULTY ID…, dealnumber DIFFICULTY
// NUMBER, solve, celebrate INDEX, clock SECONDS (moves the clock the ad cool-downs and the rating
// prompt read forward), video (asks for a rewarded video as the reward panels do; state's
// "scriptVideo" counts what it granted), toast TEXT (the rest of the line, as the game's toast),
// screenshot FILE, log, state, drop PATH (the rest of the
// line, spaces and all, is the path of a file dropped on the window; the commands after it wait
// until the file is taken or refused), text STRING (the rest of the line typed as text, as the
// keyboard's text input delivers it; the next frame reads it).
// A deal sent while the game is not ready for one (still starting up) waits, frame after frame,
// until it is, and the commands after it wait too; after a minute of frames it is answered
// with an error instead.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What the game offers the scripted mode. Positions are screen pixels, origin top left.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void PointerDown(float x, float y) = 0;
  virtual void PointerMove(float x, float y) = 0;
  virtual void PointerUp(float x, float y) = 0;
  // Screen-pixel centre of a card, or none when the id is unknown.
  virtual std::optional<std::pair<float, float>> CardCenter(int id) const = 0;
  // Where column `column` would take its next card, in screen pixels; none when out of range.
  virtual std::optional<std::pair<float, float>> ColumnDropPoint(int column) const = 0;
  // Screen-pixel centre of the visible button or switch of that object name that a press would
  // reach now (on the top panel, or on the bars when no panel is open); none when there is none.
  virtual std::optional<std::pair<float, float>> ButtonCenter(const std::string& /*name*/) const { return std::nullopt; }
  // Answers false for an unknown key name.
  virtual bool Key(const std::string& name) = 0;
  // Types `text` as the keyboard's text input would; false when this game takes no text.
  virtual bool Text(const std::string& /*text*/) { return false; }
  virtual void Resize(int width, int height) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Quit() = 0;
  // A new game with this deal order; answers an error text when the deal is refused.
  virtual std::optional<std::string> Deal(int difficulty, const std::vector<int>& order) = 0;
  // A new game at `difficulty` dealing the deal of the typed `number`; an error message, nothing
  // dealt, for a number that is not one.
  virtual std::optional<std::string> DealNumber(int /*difficulty*/, const std::string& /*number*/) {
    return "dealnumber: this game has no deal numbers";
  }
  // The solver's answer for the table, waiting for it: {"verdict","line","ms","states"}.
  virtual nlohmann::json Solve() { return {{"error", "solve: this game has no solver"}}; }
  // Whether a deal would be taken now; a game still starting up would deal over it.
  virtual bool ReadyToDeal() const { return true; }
  virtual bool Screenshot(const std::string& path) = 0;
  // Log lines since the last call.
  virtual std::vector<std::string> TakeLog() = 0;
  virtual nlohmann::json State() const = 0;
  // Moves the services' wall clock forward; false when the host has none.
  virtual bool AdvanceClock(double /*seconds*/) { return false; }
  // Asks for a rewarded video; false when none is loaded.
  virtual bool ShowRewardVideo() { return false; }
  // A file dropped on the window, as the window would deliver it; false when it cannot be.
  virtual bool Drop(const std::string& /*path*/) { return false; }
  // Work started by a drop is still under way; the script waits for it.
  virtual bool DropBusy() const { return false; }
  // Plays celebration `index` on the table as it lies; answers an error text when it cannot.
  virtual std::optional<std::string> Celebrate(int /*index*/) { return "no celebrations here"; }
};

// One parsed line.
struct ScriptCommand {
  std::string name;
  std::vector<std::string> args;
  // The line after the command word and the blanks that follow it, as written (a path).
  std::string rest;
};
// Splits a line into words; none for a blank line or a comment ('#').
std::optional<ScriptCommand> ParseScriptLine(const std::string& line);

class ScriptRunner {
 public:
  // With `live` (standard input), lines are read from `in` on a thread of their own, so a window
  // stays responsive and `in` must live as long as the process; otherwise every line of `in` is
  // read now. `out` gets the answers. The host must outlive the runner.
  ScriptRunner(ScriptHost& host, std::istream& in, std::ostream& out, bool live);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Called once per frame. Counts down a running frames/wait command, else runs the commands
  // that are ready until one takes time. With `block`, waits for the next line instead of
  // returning when none is ready yet (headless runs, where no time may pass between commands).
  void Tick(float frameSeconds, bool block);
  // Asks the frame loop for the frames the runner needs: the next one at once while a command
  // steps by the frame or lines wait, else the end of a running wait.
  void AskForFrames() const;
  // The input has ended and every command ran.
  bool finished() const;

  // Runs one command at once; answers the number of frames it wants, and writes its answer.
  int Execute(const ScriptCommand& command);

 private:
  std::optional<std::string> NextLine(bool block);
  void Answer(const nlohmann::json& value);
  void Error(const std::string& message);
  int RunPointer(const ScriptCommand& c);
  int RunCardGesture(const ScriptCommand& c);
  int RunDeal(const ScriptCommand& c);
  // Deals the waiting deal once the host takes deals; answers whether it is settled (dealt,
  // refused or given up).
  bool SettlePendingDeal();

  ScriptHost& host_;
  std::ostream& out_;
  int frames_left_ = 0;
  float seconds_left_ = 0;
  bool waiting_seconds_ = false;
  std::deque<std::function<void()>> gesture_;  // pointer steps still to play, one a frame
  struct PendingDeal {
    int difficulty = 0;
    std::vector<int> order;
    // A deal by number instead of an order.
    std::optional<std::string> number;
    int frames_left = 0;  // frames it may still wait
  };
  std::optional<PendingDeal> pending_deal_;
  // Set after a drop: the script goes on once the dropped file is taken or refused, or after a
  // minute of real time (decoding is real work, not game time).
  std::optional<std::chrono::steady_clock::time_point> drop_deadline_;

  // Shared with the reader thread, which may outlive the runner while blocked on its input.
  struct LineQueue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> lines;
    bool eof = false;
  };
  std::shared_ptr<LineQueue> queue_ = std::make_shared<LineQueue>();
};
