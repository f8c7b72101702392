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

// Full screen on a bare X server, with no window manager to honour the request: the window
// itself covers the display, and after a second F11 it is back at its own size, drawn whole.
TEST(Binary, FullScreenTwiceWithoutAWindowManager) {
  Xvfb x;
  if (x.display().empty()) GTEST_SKIP() << "no X server could start (Xvfb missing)";
  testing_support::TempDir tmp;
  ASSERT_EQ(RunCommand(Binary() + " --headless --frames 3 --data-dir " + tmp.path().string() + " >/dev/null 2>&1"), 0);
  const auto shot = [&](const char* name) { return (tmp.path() / name).string(); };
  const auto script = tmp.path() / "f11.txt";
  std::ofstream(script) << "frames 10\nkey f11\nframes 10\nscreenshot " << shot("full.png")
                        << "\nkey f11\nframes 10\nscreenshot " << shot("back.png") << "\nquit\n";
  const std::string cmd = "env ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + x.display() + " SDL_VIDEODRIVER=x11 " +
                          Binary() + " --size 400x700 --data-dir " + tmp.path().string() + " --script " +
                          script.string() + " >/dev/null 2>&1";
  ASSERT_EQ(RunCommand(cmd), 0);
  const ShotStats full = Analyse(shot("full.png"));
  EXPECT_EQ(full.w, 1280);
  EXPECT_EQ(full.h, 1024);
  EXPECT_GT(full.green, full.w * full.h / 3);
  const ShotStats back = Analyse(shot("back.png"));
  EXPECT_EQ(back.w, 400);
  EXPECT_EQ(back.h, 700);
  EXPECT_GT(back.green, back.w * back.h / 3);
}

// The window comes back at the size and in the full screen it was left in, and is never made
// smaller than its minimum.
TEST(Binary, TheWindowIsRememberedAndKeepsItsMinimum) {
  Xvfb x;
  if (x.display().empty()) GTEST_SKIP() << "no X server could start (Xvfb missing)";
  testing_support::TempDir tmp;
  const auto run = [&](const std::string& args, const std::string& script) {
    const auto file = tmp.path() / "script.txt";
    std::ofstream(file) << script;
    return RunCommand("env ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + x.display() + " SDL_VIDEODRIVER=x11 " + Binary() +
                      " " + args + " --data-dir " + tmp.path().string() + " --script " + file.string() +
                      " >/dev/null 2>&1");
  };
  const auto shot = [&](const char* name) { return (tmp.path() / name).string(); };
  const auto sizeOf = [](const std::string& file) {
    const ShotStats st = Analyse(file);
    return std::to_string(st.w) + "x" + std::to_string(st.h);
  };
  ASSERT_EQ(run("--size 200x200", std::string("frames 5\nscreenshot ") + shot("tiny.png") + "\nquit\n"), 0);
  EXPECT_EQ(sizeOf(shot("tiny.png")), "280x280") << "the window keeps its minimum size";

  ASSERT_EQ(run("--size 430x610", "frames 5\nquit\n"), 0);
  ASSERT_EQ(run("", std::string("frames 5\nscreenshot ") + shot("again.png") + "\nkey f11\nframes 5\nquit\n"), 0);
  EXPECT_EQ(sizeOf(shot("again.png")), "430x610") << "the size it was left at";
  ASSERT_EQ(run("", std::string("frames 5\nscreenshot ") + shot("full.png") + "\nkey f11\nframes 5\nscreenshot " +
                        shot("out.png") + "\nquit\n"),
            0);
  EXPECT_EQ(sizeOf(shot("full.png")), "1280x1024") << "full screen, as it was left";
  EXPECT_EQ(sizeOf(shot("out.png")), "430x610") << "out of full screen, the size from before it";
}
