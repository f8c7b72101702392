#pragma once
// The return notification on the desktop: each one is a transient user timer
// (`systemd-run --user --on-active=SECONDS --unit=NAME`) that runs `notify-send` with the title
// and message; cancelling stops those timers (`systemctl --user stop NAME.timer`). The programs
// are found on PATH and run directly with their arguments (no shell), off the main thread.
// Where a program or the user's session manager is missing, nothing is scheduled and the log
// says so once.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/return_notification.h"

// The full path of an executable `program` on `path` (a PATH value); none when there is none.
std::optional<std::string> FindOnPath(const std::string& program, const std::string& path);
// Runs `argv` (argv[0] a full path) and answers its exit status; -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv);

class UserTimerNotification final : public ReturnNotification {
 public:
  // `path` is the PATH to search (none: the process's); `unitPrefix` names the timers.
  explicit UserTimerNotification(std::optional<std::string> path = std::nullopt,
                                 std::string unitPrefix = "marrowfin-return-");
  ~UserTimerNotification() override;
  UserTimerNotification(const UserTimerNotification&) = delete;
  UserTimerNotification& operator=(const UserTimerNotification&) = delete;

  void Schedule(const LocalNotification& notification) override;
  void CancelAll() override;
  // Waits until every command handed to the worker has run, then reports as the next call would
  // (tests).
  void WaitIdle();

  // The commands for one notification and for cancelling a unit.
  static std::vector<std::string> ScheduleCommand(const std::string& systemdRun, const std::string& notifySend,
                                                  const std::string& unit, const LocalNotification& n);
  static std::vector<std::string> CancelCommand(const std::string& systemctl, const std::string& unit);

 private:
  // The three programs and a reachable user manager; checked once.
  bool Available();
  void Enqueue(std::function<void()> job);
  // The log is the main thread's: what the worker found is said on the next call.
  void ReportFailures();
  void Work();

  std::optional<std::string> path_;
  std::string unitPrefix_;
  std::optional<bool> available_;
  std::string systemdRun_, notifySend_, systemctl_;
  std::vector<std::string> units_;
  std::shared_ptr<std::atomic<bool>> runFailed_ = std::make_shared<std::atomic<bool>>(false);

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};
