// Starts the real game binary: headless on the dummy driver, and in a real X window on Xvfb.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/harness.h"

namespace {

std::string Binary() {
  const char* b = std::getenv("MARROWFIN_BINARY");
  return b ? b : "";
}

int RunCommand(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// An X server on a display of its own for as long as the object lives.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes "N\n" and treats a closed pipe as fatal, so read the whole line and
    // keep our end open while it runs.
    read_fd_ = fds[0];
    std::string number;
    char c = 0;
    while (read(read_fd_, &c, 1) == 1 && c != '\n') number += c;
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (read_fd_ >= 0) close(read_fd_);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  int read_fd_ = -1;
  std::string display_;
};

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
