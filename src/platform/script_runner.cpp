/*
 * Plays a script of text commands against a host, a frame at a time. Lines enter a queue, either
 * all at once in the constructor or from a reader thread, and Tick takes them out, parses them and
 * executes them until one needs a later frame. Work that spans frames is parked in fields: a
 * waiting deal, a drop deadline, gesture steps, seconds and frames. Tick settles these in that
 * order before it reads another line. Answers and errors leave as one JSON line each, and an error
 * does not stop the script.
 */
#include "platform/script_runner.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <thread>

#include "engine/wake.h"
#include "platform/my_android_java.h"

namespace {

// The whole text must be the number: "12" passes, while "12x", "+12" and a value too large for the
// type are refused.
template <typename T>
bool Number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end;
}

// stof throws on text that is no number or is out of range, which counts as a refusal here. It
// accepts "inf" and "nan", so those are turned away separately.
bool Float(const std::string& text, float& out) {
  try {
    size_t used = 0;
    out = std::stof(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

constexpr int kDragCardSteps = 8;
// How long a deal waits for the game to be ready for it: a minute of frames at 60 a second.
constexpr int kDealWaitFrames = 3600;

}  // namespace

// Blank lines and lines starting with # give no command. The arguments are split at white space,
// while rest keeps the inner spacing: "text a  b" has the arguments "a" and "b" and the rest "a
// b".
std::optional<ScriptCommand> ParseScriptLine(const std::string& line) {
  std::istringstream words(line);
  ScriptCommand c;
  if (!(words >> c.name) || c.name[0] == '#') return std::nullopt;
  for (std::string w; words >> w;) c.args.push_back(w);
  const size_t start = line.find_first_not_of(" \t", line.find(c.name) + c.name.size());
  if (start != std::string::npos) c.rest = line.substr(start);
  while (!c.rest.empty() && (c.rest.back() == '\r' || c.rest.back() == ' ' || c.rest.back() == '\t')) c.rest.pop_back();
  return c;
}

ScriptRunner::ScriptRunner(ScriptHost& host, std::istream& in, std::ostream& out, bool live)
    : host_(host), out_(out) {
  if (!live) {
    // No other thread knows the queue yet, so it is filled without the lock.
    for (std::string line; std::getline(in, line);) queue_->lines.push_back(line);
    queue_->eof = true;
    return;
  }
  // The thread keeps its own copy of queue_ and does not touch the runner. It reads the stream by
  // reference, so the stream must stay alive until the reading ends.
  std::thread([queue = queue_, &in] {
    std::string line;
    while (std::getline(in, line)) {
      // The lock is taken after the read and released before the next one, so a read that blocks
      // does not hold up Tick.
      std::lock_guard lock(queue->mutex);
      queue->lines.push_back(line);
      queue->ready.notify_one();
      eng::WakeRequests::PostFromAnyThread();  // a window asleep between frames wakes for it
    }
    std::lock_guard lock(queue->mutex);
    // The end of input also has to wake a blocked NextLine, which would otherwise wait for a line
    // that never comes.
    queue->eof = true;
    queue->ready.notify_one();
    eng::WakeRequests::PostFromAnyThread();
  }).detach();
}

ScriptRunner::~ScriptRunner() = default;

// True only when the input has ended and neither a queued line nor parked work remains.
bool ScriptRunner::finished() const {
  std::lock_guard lock(queue_->mutex);
  return queue_->eof && queue_->lines.empty() && frames_left_ == 0 && !waiting_seconds_ && gesture_.empty() &&
         !pending_deal_ && !drop_deadline_;
}

// With block set, an empty result means the end of input; without it, perhaps only that no line
// has arrived yet.
std::optional<std::string> ScriptRunner::NextLine(bool block) {
  std::unique_lock lock(queue_->mutex);
  if (block) queue_->ready.wait(lock, [&] { return !queue_->lines.empty() || queue_->eof; });
  if (queue_->lines.empty()) return std::nullopt;
  std::string line = std::move(queue_->lines.front());
  queue_->lines.pop_front();
  return line;
}

void ScriptRunner::AskForFrames() const {
  // These advance by ticks, so they need the next frame at once, while a wait in seconds can sleep
  // for its remainder.
  if (frames_left_ > 0 || !gesture_.empty() || pending_deal_) {
    eng::WakeNow();
  } else if (waiting_seconds_) {
    eng::WakeIn(seconds_left_);
  } else {
    std::lock_guard lock(queue_->mutex);
    if (!queue_->lines.empty() || queue_->eof) eng::WakeNow();
  }
}

void ScriptRunner::Tick(float frameSeconds, bool block) {
  // Holds the script while the deal waits, and for the frame after it is dealt. A refused or
  // expired deal leaves no frames, so the next line can run in this same tick.
  if (pending_deal_ && (!SettlePendingDeal() || frames_left_ > 0)) return;
  if (drop_deadline_) {
    // Later commands wait until the host has taken the file. After a minute the error is reported
    // and the script goes on.
    if (host_.DropBusy() && std::chrono::steady_clock::now() < *drop_deadline_) return;
    if (host_.DropBusy()) Error("a dropped file is still being taken after a minute");
    drop_deadline_.reset();
  }
  // One step per tick, so that the host sees a frame between pointer moves. The next line waits
  // for the tick after the last step.
  if (!gesture_.empty()) {
    auto step = std::move(gesture_.front());
    gesture_.pop_front();
    step();
    return;
  }
  if (waiting_seconds_) {
    seconds_left_ -= frameSeconds;
    // The small tolerance keeps a rounding remainder from costing another frame.
    if (seconds_left_ > 1e-4f) return;
    waiting_seconds_ = false;
  }
  // After "frames 3" the next two ticks return here, and the third counts down to 0 and goes on to
  // the next line.
  if (frames_left_ > 0 && --frames_left_ > 0) return;
  // Commands that need no frame, such as queries and refused ones, run one after another within a
  // single tick.
  while (true) {
    auto line = NextLine(block);
    if (!line) return;
    auto command = ParseScriptLine(*line);
    if (!command) continue;
    frames_left_ = Execute(*command);
    if (frames_left_ > 0 || waiting_seconds_ || !gesture_.empty() || pending_deal_ || drop_deadline_) return;
  }
}

// endl flushes, so a program reading the answers through a pipe gets each one at once.
void ScriptRunner::Answer(const nlohmann::json& value) { out_ << value.dump() << std::endl; }

void ScriptRunner::Error(const std::string& message) { Answer({{"error", message}}); }

// Returns the number of frames to let pass before the next line. 0 stands for an answer, an error,
// or work parked in a field that Tick looks at itself.
int ScriptRunner::Execute(const ScriptCommand& c) {
  const auto& a = c.args;
  if (c.name == "frames") {
    int n = 0;
    if (a.size() != 1 || !Number(a[0], n) || n < 0) return Error("frames wants a count"), 0;
    return n;
  }
  if (c.name == "wait") {
    float s = 0;
    if (a.size() != 1 || !Float(a[0], s) || s < 0) return Error("wait wants seconds"), 0;
    seconds_left_ = s;
    // "wait 0" does not wait at all.
    waiting_seconds_ = s > 0;
    return 0;
  }
  if (c.name == "down" || c.name == "move" || c.name == "up" || c.name == "tap" || c.name == "drag")
    return RunPointer(c);
  if (c.name == "tapcard" || c.name == "dragcard") return RunCardGesture(c);
  if (c.name == "button") {
    if (a.size() != 1) return Error("button wants an object name"), 0;
    const auto at = host_.ButtonCenter(a[0]);
    if (!at) return Error("no button " + a[0] + " can be pressed"), 0;
    host_.PointerDown(at->first, at->second);
    host_.PointerUp(at->first, at->second);
    return 1;
  }
  if (c.name == "key") {
    if (a.size() != 1 || !host_.Key(a[0])) return Error("unknown key " + (a.empty() ? std::string() : a[0])), 0;
    return 1;
  }
  if (c.name == "text") {
    if (c.rest.empty()) return Error("text wants something to type"), 0;
    if (!host_.Text(c.rest)) return Error("text: nothing here takes text"), 0;
    return 1;
  }
  if (c.name == "resize") {
    int w = 0, h = 0;
    if (a.size() != 2 || !Number(a[0], w) || !Number(a[1], h) || w < 64 || h < 64 || w > 16384 || h > 16384)
      return Error("resize wants a width and a height"), 0;
    host_.Resize(w, h);
    return 1;
  }
  if (c.name == "pause" || c.name == "resume" || c.name == "quit") {
    if (!a.empty()) return Error(c.name + " takes no argument"), 0;
    if (c.name == "pause") host_.Pause();
    if (c.name == "resume") host_.Resume();
    if (c.name == "quit") host_.Quit();
    return 1;
  }
  if (c.name == "deal" || c.name == "dealnumber") return RunDeal(c);
  if (c.name == "video") {
    if (!a.empty()) return Error("video takes no argument"), 0;
    if (!host_.ShowRewardVideo()) return Error("video: no rewarded video is loaded"), 0;
    return 1;
  }
  if (c.name == "clock") {
    float s = 0;
    if (a.size() != 1 || !Float(a[0], s) || s < 0) return Error("clock wants seconds"), 0;
    if (!host_.AdvanceClock(s)) return Error("clock: no clock to move here"), 0;
    return 0;
  }
  if (c.name == "toast") {
    if (c.rest.empty()) return Error("toast wants a message"), 0;
    MyAndroidJava::GetInstance().ShowToastMessage(c.rest);
    return 1;
  }
  if (c.name == "celebrate") {
    int index = -1;
    if (a.size() != 1 || !Number(a[0], index)) return Error("celebrate wants an index"), 0;
    if (const auto error = host_.Celebrate(index)) return Error(*error), 0;
    return 1;
  }
  if (c.name == "solve") {
    if (!a.empty()) return Error("solve takes no argument"), 0;
    Answer(host_.Solve());
    return 0;
  }
  if (c.name == "screenshot") {
    if (a.size() != 1) return Error("screenshot wants a path"), 0;
    const bool ok = host_.Screenshot(a[0]);
    Answer(ok ? nlohmann::json{{"screenshot", a[0]}} : nlohmann::json{{"error", "screenshot failed: " + a[0]}});
    return 0;
  }
  if (c.name == "log") {
    Answer(host_.TakeLog());
    return 0;
  }
  if (c.name == "drop") {
    // Uses the rest of the line, so a path may contain spaces.
    if (c.rest.empty()) return Error("drop wants a path"), 0;
    if (!host_.Drop(c.rest)) return Error("cannot drop " + c.rest), 0;
    // Measured on the steady clock, so changes to the system time do not move the deadline.
    drop_deadline_ = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    return 0;
  }
  if (c.name == "state") {
    Answer(host_.State());
    return 0;
  }
  Error("unknown command " + c.name);
  return 0;
}

int ScriptRunner::RunPointer(const ScriptCommand& c) {
  const auto& a = c.args;
  std::vector<float> v;
  // Every argument is parsed before the pointer is touched, so a bad number leaves no gesture half
  // done.
  for (const auto& s : a) {
    float f = 0;
    if (!Float(s, f)) return Error(c.name + ": not a number: " + s), 0;
    v.push_back(f);
  }
  if (c.name == "drag") {
    if (v.size() != 5 || v[4] < 1 || v[4] > 1000) return Error("drag wants X1 Y1 X2 Y2 STEPS"), 0;
    const int steps = static_cast<int>(v[4]);
    // The press happens now and the rest is queued. "drag 0 0 100 0 4" presses at 0, moves to 25,
    // 50, 75 and 100 on the following ticks, and releases on the fifth.
    host_.PointerDown(v[0], v[1]);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / steps;
      // The coordinates are captured by value because v is gone when the step runs.
      gesture_.push_back([this, x = v[0] + (v[2] - v[0]) * t, y = v[1] + (v[3] - v[1]) * t] { host_.PointerMove(x, y); });
    }
    gesture_.push_back([this, x = v[2], y = v[3]] { host_.PointerUp(x, y); });
    return 0;
  }
  if (v.size() != 2) return Error(c.name + " wants X Y"), 0;
  if (c.name == "down") host_.PointerDown(v[0], v[1]);
  if (c.name == "move") host_.PointerMove(v[0], v[1]);
  if (c.name == "up") host_.PointerUp(v[0], v[1]);
  if (c.name == "tap") {
    host_.PointerDown(v[0], v[1]);
    host_.PointerUp(v[0], v[1]);
  }
  return 1;
}

int ScriptRunner::RunCardGesture(const ScriptCommand& c) {
  const auto& a = c.args;
  int id = -1, column = -1;
  const bool drag = c.name == "dragcard";
  if (a.size() != (drag ? 2u : 1u) || !Number(a[0], id) || (drag && !Number(a[1], column)))
    return Error(drag ? "dragcard wants ID COLUMN" : "tapcard wants ID"), 0;
  // The card and the column are located once, before the press. An unknown one therefore leaves no
  // pointer down, and the path does not follow a layout that changes during the drag.
  const auto at = host_.CardCenter(id);
  if (!at) return Error("no card " + a[0]), 0;
  if (!drag) {
    host_.PointerDown(at->first, at->second);
    host_.PointerUp(at->first, at->second);
    return 1;
  }
  const auto to = host_.ColumnDropPoint(column);
  if (!to) return Error("no column " + a[1]), 0;
  host_.PointerDown(at->first, at->second);
  for (int i = 1; i <= kDragCardSteps; ++i) {
    const float t = static_cast<float>(i) / kDragCardSteps;
    gesture_.push_back([this, x = at->first + (to->first - at->first) * t, y = at->second + (to->second - at->second) * t] {
      host_.PointerMove(x, y);
    });
  }
  gesture_.push_back([this, x = to->first, y = to->second] { host_.PointerUp(x, y); });
  return 0;
}

int ScriptRunner::RunDeal(const ScriptCommand& c) {
  const auto& a = c.args;
  int difficulty = -1;
  if (c.name == "dealnumber") {
    if (a.size() != 2 || !Number(a[0], difficulty)) return Error("dealnumber wants DIFFICULTY and NUMBER"), 0;
    if (!host_.ReadyToDeal()) {
      // The number stays text and goes to the host as written. The deal is parked, and Tick tries
      // it again each frame.
      pending_deal_ = PendingDeal{difficulty, {}, a[1], kDealWaitFrames};
      return 0;
    }
    if (auto refused = host_.DealNumber(difficulty, a[1])) return Error(*refused), 0;
    return 1;
  }
  // The difficulty and 48 ids make 49 arguments. Only their form is checked here; the host may
  // still refuse the deal with a message.
  if (a.size() != 49 || !Number(a[0], difficulty)) return Error("deal wants DIFFICULTY and 48 card ids"), 0;
  std::vector<int> order;
  for (size_t i = 1; i < a.size(); ++i) {
    int id = -1;
    if (!Number(a[i], id)) return Error("deal: not a card id: " + a[i]), 0;
    order.push_back(id);
  }
  if (!host_.ReadyToDeal()) {
    pending_deal_ = PendingDeal{difficulty, std::move(order), std::nullopt, kDealWaitFrames};
    return 0;
  }
  if (auto refused = host_.Deal(difficulty, order)) return Error(*refused), 0;
  return 1;
}

// Returns false while the deal must go on waiting and true once it is over, whether dealt, refused
// or given up.
bool ScriptRunner::SettlePendingDeal() {
  if (!host_.ReadyToDeal()) {
    // Counts ticks, not seconds: the 3600th one that finds the game not ready gives up.
    if (--pending_deal_->frames_left > 0) return false;
    pending_deal_.reset();
    Error("deal: the game did not get ready for a deal");
    return true;
  }
  const PendingDeal deal = std::move(*pending_deal_);
  // Cleared before the host is called, so a deal is tried only once, whatever the answer.
  pending_deal_.reset();
  // A number is present only for "dealnumber"; "deal" carries its order instead.
  if (auto refused = deal.number ? host_.DealNumber(deal.difficulty, *deal.number) : host_.Deal(deal.difficulty, deal.order)) {
    Error(*refused);
    return true;
  }
  // Gives the game a frame with the new deal before the next line, as an immediate deal does by
  // returning 1.
  frames_left_ = 1;
  return true;
}
