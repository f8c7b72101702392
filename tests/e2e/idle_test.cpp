// The game at rest in a real window on Xvfb sleeps: its main thread wakes only for what is due
// (the play clock's next second, the bottom bar's auto-hide), and those still happen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/harness.h"
#include "support/xvfb.h"

namespace {

using nlohmann::json;
using std::chrono::seconds;

std::string Binary() { return std::getenv("MARROWFIN_BINARY"); }

// The times one thread went to sleep (its voluntary context switches): each sleep ends in a
// wake-up. Being put aside by a busy machine (the involuntary ones) is no wake-up of its own, and
// counting it made the bound depend on the load of whatever else runs.
long Switches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.substr(key.size()).c_str());
  return 0;
}

// The game in a window, driven through its scripted mode on a pipe.
class WindowGame {
 public:
  WindowGame(const std::string& display, const std::filesystem::path& data) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      for (int fd : {in[0], in[1], out[0], out[1], null}) close(fd);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      // The X client libraries keep a few allocations until exit that are not ours to free.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      const std::string bin = Binary(), dir = data.string();
      execl(bin.c_str(), bin.c_str(), "--size", "400x700", "--data-dir", dir.c_str(), "--script", "-",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~WindowGame() {
    if (to_ >= 0) close(to_);  // the end of the script quits the game
    if (pid_ > 0) {
      int status = 0;
      for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    if (from_ >= 0) close(from_);
  }
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  pid_t pid() const { return pid_; }
  void Send(const std::string& line) const {
    const std::string text = line + "\n";
    ASSERT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // The game's state now; none when it did not answer within half a minute.
  std::optional<json> State() {
    Send("state");
    while (true) {
      const size_t end = buffered_.find('\n');
      if (end != std::string::npos) {
        json line = json::parse(buffered_.substr(0, end), nullptr, false);
        buffered_.erase(0, end + 1);
        if (line.is_object() && line.contains("state")) return line;
        continue;
      }
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) return std::nullopt;
      char buf[1 << 16];
      const ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      buffered_.append(buf, static_cast<size_t>(n));
    }
  }
  // Polls the state until `done` holds for it, at most `tries` times a tenth of a second apart.
  template <typename Pred>
  std::optional<json> StateWhen(Pred done, int tries = 300) {
    for (int i = 0; i < tries; ++i) {
      std::optional<json> s = State();
      if (!s) return std::nullopt;
      if (done(*s)) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffered_;
};

// Main-thread wake-ups over `rest` with nothing sent to the game.
long WakeupsOver(const WindowGame& game, seconds rest) {
  const long before = Switches(game.pid());
  std::this_thread::sleep_for(rest);
  return Switches(game.pid()) - before;
}

// "mm:ss" of whole seconds.
std::string Clock(int t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", t / 60, t % 60);
  return text;
}

}  // namespace

TEST(Idle, AtRestTheWindowSleepsAndItsDeadlinesStillCome) {
  testing_support::Xvfb x;
  if (x.display().empty()) GTEST_SKIP() << "no X server could start here (Xvfb missing or failing)";
  testing_support::TempDir tmp;
  // A first launch opens the tutorial over the table; this is the second, on a restored game.
  ASSERT_EQ(std::system((Binary() + " --headless --frames 3 --data-dir " + tmp.path().string() + " >/dev/null 2>&1").c_str()), 0);
  WindowGame game(x.display(), tmp.path());
  ASSERT_GT(game.pid(), 0);
  const auto playable = game.StateWhen([](const json& s) { return s["canPlay"] == true; });
  ASSERT_TRUE(playable) << "the game never became playable";
  ASSERT_EQ((*playable)["moves"], 0);
  EXPECT_TRUE((*playable)["bars"]["bottomShown"]);

  // The bottom bar's auto-hide is a deadline the loop sleeps towards: it still comes (5 s).
  const auto hidden = game.StateWhen([](const json& s) { return s["bars"]["bottomShown"] == false; }, 150);
  ASSERT_TRUE(hidden) << "the bottom bar never hid itself";
  std::this_thread::sleep_for(seconds(1));  // its slide away

  // No move made: the clock stands still, nothing is due, the loop sleeps.
  const seconds rest{4};
  const long still = WakeupsOver(game, rest);
  EXPECT_LE(still, 2 * rest.count() + 2) << "main-thread wake-ups over " << rest.count() << " s at rest";
  const auto after = game.State();
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)["time"], 0.0);

  // A deal from the stock starts the clock: one wake-up a second for its text, and after a long
  // sleep it shows the right second.
  game.Send("key space");
  const auto dealt = game.StateWhen([](const json& s) { return s["moves"].get<int>() > 0 && s["canPlay"] == true; });
  ASSERT_TRUE(dealt) << "the deal from the stock did not end";
  const double start = (*dealt)["time"].get<double>();
  const seconds ticking{5};
  const long running = WakeupsOver(game, ticking);
  EXPECT_LE(running, 5 * ticking.count() + 4) << "main-thread wake-ups over " << ticking.count() << " s with the clock running";
  const auto later = game.State();
  ASSERT_TRUE(later);
  // The state is read before the frame it wakes runs: the time is that of the last whole
  // second the loop woke for, at most a second behind.
  const double t = (*later)["time"].get<double>();
  EXPECT_GE(t, start + ticking.count() - 1.5) << "the clock lost time while the loop slept";
  EXPECT_LE(t, start + ticking.count() + 10.0);
  EXPECT_NE((*later)["bars"]["timeText"].get<std::string>().find(Clock(static_cast<int>(t))), std::string::npos)
      << (*later)["bars"]["timeText"] << " at " << t << " s";
}
