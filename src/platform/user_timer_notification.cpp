/*
 * Schedules and cancels desktop reminders by running external programs on one worker thread, so
 * callers don't wait for child processes except in WaitIdle and the destructor. Schedule and
 * CancelAll look the programs up once, build an argument list and queue a job. Work takes jobs in
 * order, so a cancel runs after the schedules queued before it. The mutex guards the queue, busy_
 * and stop_; the unit list and program paths are used only outside the worker. A failed run comes
 * back through an atomic flag that a later call logs.
 */
#include "platform/user_timer_notification.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/log.h"

extern char** environ;

std::optional<std::string> FindOnPath(const std::string& program, const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    // Without a further colon find gives npos, and min turns that into the end of the text. For
    // "/a:/b" the first pass reads "/a" and sets start to 3, the second reads "/b" and sets it to
    // 6, past the size of 5, which ends the loop.
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + program;
      struct stat st {};
      // Directories usually carry the execute permission too, so access alone would accept a
      // folder of that name.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

int RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The programs' own chatter is not the game's output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn answers an error number instead of setting errno. The child gets this process's
  // environment, which systemd's user tools need to find the session.
  const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait; giving up then would leave the child unreaped and its status
  // unknown.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A program ended by a signal has no exit status and counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The thread may enter Work at once, so worker_ must stay the last member: the mutex, queue and
// flags are then constructed before it starts.
UserTimerNotification::UserTimerNotification(std::optional<std::string> path, std::string unitPrefix)
    : path_(std::move(path)), unitPrefix_(std::move(unitPrefix)), worker_([this] { Work(); }) {}

UserTimerNotification::~UserTimerNotification() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Work empties the queue before it obeys stop_, so this waits for the commands still queued.
  worker_.join();
}

std::vector<std::string> UserTimerNotification::ScheduleCommand(const std::string& systemdRun,
                                                                 const std::string& notifySend,
                                                                 const std::string& unit, const LocalNotification& n) {
  // Rounded to whole seconds and at least one: 0.4 becomes 1, 2.5 becomes 3.
  const long seconds = std::max(1L, std::lround(n.delaySeconds));
  // "--" ends the options: a title or message that begins with a dash stays a text.
  return {systemdRun, "--user", "--on-active=" + std::to_string(seconds) + "s", "--unit=" + unit, "--collect",
          "--quiet", notifySend, "--", n.title, n.message};
}

std::vector<std::string> UserTimerNotification::CancelCommand(const std::string& systemctl, const std::string& unit) {
  return {systemctl, "--user", "stop", unit + ".timer"};
}

bool UserTimerNotification::Available() {
  if (available_) return *available_;
  const char* env = std::getenv("PATH");
  const std::string path = path_ ? *path_ : std::string(env ? env : "");
  const auto run = FindOnPath("systemd-run", path);
  const auto send = FindOnPath("notify-send", path);
  const auto ctl = FindOnPath("systemctl", path);
  if (!run || !send || !ctl) {
    eng::LogInfo(std::string("notifications: no ") + (!run ? "systemd-run" : !send ? "notify-send" : "systemctl") +
                 " here; the return reminder is not scheduled");
    available_ = false;
    return false;
  }
  systemdRun_ = *run;
  notifySend_ = *send;
  systemctl_ = *ctl;
  available_ = true;
  return true;
}

void UserTimerNotification::Schedule(const LocalNotification& notification) {
  ReportFailures();
  if (!Available()) return;
  const std::string unit = unitPrefix_ + std::to_string(notification.id);
  units_.push_back(unit);
  // The job holds its own copies of the command and the shared flag, so the worker reads no
  // members that the caller may change.
  Enqueue([failed = runFailed_, command = ScheduleCommand(systemdRun_, notifySend_, unit, notification)] {
    // A missing user session manager shows here: systemd-run cannot reach it.
    if (RunProgram(command) != 0) failed->store(true);
  });
}

void UserTimerNotification::ReportFailures() {
  if (!runFailed_->load()) return;
  eng::LogOnce(eng::LogLevel::Info, "platform.no-user-manager",
               "notifications: systemd-run --user failed (no user session manager?); the return reminder is not scheduled");
}

void UserTimerNotification::CancelAll() {
  ReportFailures();
  if (!Available() || units_.empty()) return;
  // The exit status is dropped: failing to stop a timer that is already gone does not raise the
  // failure flag.
  for (const std::string& unit : units_) Enqueue([command = CancelCommand(systemctl_, unit)] { RunProgram(command); });
  units_.clear();
}

void UserTimerNotification::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void UserTimerNotification::WaitIdle() {
  std::unique_lock lock(mutex_);
  // A running job has already left the queue, so an empty queue alone does not mean idle.
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  lock.unlock();
  ReportFailures();
}

void UserTimerNotification::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty() && stop_) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Unlocked while the program runs, so that Enqueue does not block behind it.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}
