// The desktop's return reminder through stand-in programs on PATH that record their arguments:
// a user timer running notify-send on pause, the timer stopped on return; nothing (said once)
// where a program is missing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "platform/user_timer_notification.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// A program that appends its arguments, one a line, and a blank line, to `log`; exits `status`.
void StandIn(const fs::path& dir, const std::string& name, const fs::path& log, int status = 0) {
  const fs::path file = dir / name;
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before it is made executable.
  std::ofstream(file) << "#!/bin/sh\necho \"" << name << "\" >> '" << log.string() << "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                      << log.string() << "'; done\necho >> '" << log.string() << "'\nexit " << status << "\n";
  ::chmod(file.c_str(), 0755);
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The delay comes to 432000 seconds, the number expected after --on-active. The message starts
// with a dash and carries shell syntax, so it arrives unchanged only if it follows a bare -- and
// no shell expands it.
LocalNotification Reminder() {
  LocalNotification n;
  n.id = 42;
  n.delaySeconds = 5 * 24 * 3600.0f;
  n.title = "Marrowfin";
  n.message = "-Tap $(rm -rf ~) to get back; `x`";
  return n;
}

TEST(ReturnNotification, PauseSchedulesAUserTimerAndReturnStopsIt) {
  testing_support::TempDir dir;
  const fs::path log = dir.path() / "calls.txt";
  for (const char* p : {"systemd-run", "notify-send", "systemctl"}) StandIn(dir.path(), p, log);
  UserTimerNotification notification(dir.path().string(), "marrowfin-return-");
  notification.Schedule(Reminder());
  notification.CancelAll();
  notification.CancelAll();
  // The programs run apart from the test's own flow, so the log is read only once the queued work
  // is done.
  notification.WaitIdle();
  const std::string expected = "systemd-run\n--user\n--on-active=432000s\n--unit=marrowfin-return-42\n--collect\n--quiet\n" +
                               (dir.path() / "notify-send").string() +
                               "\n--\nMarrowfin\n-Tap $(rm -rf ~) to get back; `x`\n\n"
                               "systemctl\n--user\nstop\nmarrowfin-return-42.timer\n\n";
  EXPECT_EQ(Read(log), expected) << "the texts are arguments, never shell; a second cancel stops nothing more";
}

TEST(ReturnNotification, AMissingProgramOrUserManagerSchedulesNothingAndSaysSoOnce) {
  struct Case {
    std::vector<std::string> present;
    int runStatus;
    const char* said;
  };
  for (const Case& c : {Case{{"systemd-run", "systemctl"}, 0, "no notify-send"},
                        Case{{"notify-send", "systemctl"}, 0, "no systemd-run"},
                        Case{{"systemd-run", "notify-send", "systemctl"}, 1, "no user session manager"}}) {
    testing_support::TempDir dir;
    const fs::path log = dir.path() / "calls.txt";
    // Only systemd-run takes the case's exit status; the third case has all the programs and fails
    // through that status alone.
    for (const std::string& p : c.present) StandIn(dir.path(), p, log, p == "systemd-run" ? c.runStatus : 0);
    eng::LogCapture captured;
    UserTimerNotification notification(dir.path().string());
    // Three attempts against an expected count of one show that the message isn't repeated.
    for (int i = 0; i < 3; ++i) notification.Schedule(Reminder());
    notification.WaitIdle();
    EXPECT_EQ(captured.Count(c.said), 1u) << c.said;
    if (c.runStatus == 0) {
      EXPECT_FALSE(fs::exists(log)) << c.said << ": nothing ran";
    }
  }
}

}  // namespace
