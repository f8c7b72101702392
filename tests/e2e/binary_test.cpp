// Starts the real game binary: headless on the dummy driver, and in a real X window on Xvfb.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/harness.h"
#include "support/xvfb.h"

namespace {

std::string Binary() {
  const char* b = std::getenv("MARROWFIN_BINARY");
  return b ? b : "";
}

int RunCommand(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a command printed on its standard output (or whatever it redirected there) and its exit code.
struct Ran {
  std::string out;
  int code = -1;
};

Ran RunCapturing(const std::string& cmd) {
  Ran r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[1 << 16];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The table part of the last state line a script printed.
nlohmann::json LastTable(const std::string& out) {
  nlohmann::json table;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto state = nlohmann::json::parse(line, nullptr, false);
    if (state.is_object() && state.contains("columns"))
      table = {state["difficulty"], state["columns"], state["stock"], state["slots"]};
  }
  return table;
}

std::string DealLine() {
  std::string line = "deal 2";
  for (int i = 0; i < 48; ++i) line += " " + std::to_string((i * 29 + 5) % 48);
  return line + "\n";
}

// Counts pixels near the table green, and pixels clearly brighter (the title's letters).
struct ShotStats {
  int w = 0, h = 0;
  long green = 0, bright = 0;
};

ShotStats Analyse(const std::string& file) {
  ShotStats st;
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return st;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  st.w = s->w;
  st.h = s->h;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
      if (p[1] > p[0] + 30 && p[1] > p[2] + 30) ++st.green;
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++st.bright;
    }
  SDL_FreeSurface(s);
  return st;
}

using testing_support::Xvfb;

}  // namespace

TEST(Binary, HeadlessScreenshotShowsTheTable) {
  testing_support::TempDir tmp;
  const std::string shot = (tmp.path() / "headless.png").string();
  ASSERT_EQ(RunCommand(Binary() + " --headless --size 360x640 --frames 3 --screenshot " + shot + " --data-dir " +
                       tmp.path().string() + " >/dev/null 2>&1"),
            0);
  const ShotStats st = Analyse(shot);
  EXPECT_EQ(st.w, 360);
  EXPECT_EQ(st.h, 640);
  EXPECT_GT(st.green, st.w * st.h / 2);
}

TEST(Binary, RejectsABadCommandLine) {
  EXPECT_EQ(RunCommand(Binary() + " --size nonsense >/dev/null 2>&1"), 2);
  EXPECT_EQ(RunCommand(Binary() + " --frobnicate >/dev/null 2>&1"), 2);
}

TEST(Binary, RealWindowOnXvfb) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  testing_support::TempDir tmp;
  const std::string shot = (tmp.path() / "window.png").string();
  // A first launch opens the tutorial over the table; this is the second.
  ASSERT_EQ(RunCommand(Binary() + " --headless --frames 3 --data-dir " + tmp.path().string() + " >/dev/null 2>&1"), 0);
  // The X and GL client libraries keep a few allocations until exit that are not ours to free.
  const std::string cmd = "env ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + x.display() + " SDL_VIDEODRIVER=x11 " + Binary() +
                          " --size 400x700 --frames 20 --screenshot " + shot + " --data-dir " + tmp.path().string() +
                          " >/dev/null 2>&1";
  ASSERT_EQ(RunCommand(cmd), 0);
  const ShotStats st = Analyse(shot);
  EXPECT_EQ(st.w, 400);
  EXPECT_EQ(st.h, 700);
  EXPECT_GT(st.green, st.w * st.h / 2);
  EXPECT_GT(st.bright, 50);  // the title's letters
}

// A screenshot that cannot be written whole fails the run with the reason, after the game was
// put away as usual.
TEST(Binary, AScreenshotOntoAFullDiskFailsTheRun) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  testing_support::TempDir tmp;
  const Ran r = RunCapturing(Binary() + " --headless --size 200x300 --frames 2 --screenshot /dev/full --data-dir " +
                             tmp.path().string() + " 2>&1 >/dev/null");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("screenshot failed for /dev/full: No space left on device"), std::string::npos) << r.out;
}

// An empty script name once ran the game headless and unscripted for ever.
TEST(Binary, AnEmptyScriptIsRefused) {
  const Ran r = RunCapturing("timeout 60 " + Binary() + " --headless --script '' 2>&1 >/dev/null");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("--script wants a file or -"), std::string::npos) << r.out;
}

// A deal that arrives before the first frame (the first line of a script) is dealt once the game
// has started up, even where the start-up restores a saved game: the same table as the same deal
// sent later.
TEST(Binary, ADealSentBeforeTheFirstFrameIsDealt) {
  testing_support::TempDir tmp;
  auto tableAfter = [&](const std::string& dataDir, const std::string& script) {
    const auto file = tmp.path() / "script.txt";
    std::ofstream(file) << script;
    const Ran r = RunCapturing(Binary() + " --headless --size 540x960 --seed 11 --data-dir " +
                               (tmp.path() / dataDir).string() + " --script " + file.string() + " 2>/dev/null");
    EXPECT_EQ(r.code, 0) << script;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    return LastTable(r.out);
  };
  tableAfter("saved", "frames 120\nquit\n");  // leaves a game the next start restores
  const nlohmann::json first = tableAfter("saved", DealLine() + "frames 200\nstate\nquit\n");
  const nlohmann::json later = tableAfter("fresh", "frames 120\n" + DealLine() + "frames 200\nstate\nquit\n");
  ASSERT_FALSE(later.is_null());
  EXPECT_EQ(later[0], 2) << "the deal's difficulty";
  EXPECT_EQ(first, later);
}
