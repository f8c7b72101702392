/*
 * Claims a data folder for one process by holding a lock on a file inside it. TryAcquire makes the
 * folder, opens the file, takes the lock without waiting and only then writes its own pid, which a
 * refused start reads for its message. The descriptor passes to the returned object, whose
 * destructor closes it and so ends the claim.
 */
#include "data/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The process id the holder wrote into the file, or empty when it cannot be read.
std::string HolderPid(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return {};
  std::string_view pid(text, static_cast<size_t>(n));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.remove_suffix(1);
  return pid.find_first_not_of("0123456789") == std::string_view::npos ? std::string(pid) : std::string();
}

void WritePid(int fd) {
  const std::string pid = std::to_string(getpid()) + "\n";
  // Cutting the file first matters when the new pid is shorter: "99\n" written over "12345\n"
  // would leave "99\n45\n", which HolderPid rejects for its inner line break.
  if (ftruncate(fd, 0) == 0) {
    const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;  // the pid is only a courtesy for the message of a refused second start
  }
}

}  // namespace

std::unique_ptr<DataDirLock> DataDirLock::TryAcquire(const fs::path& dataDir, std::string& error, Refusal* why) {
  Refusal ignored;
  Refusal& refusal = why ? *why : ignored;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    error = "cannot create the data folder " + dataDir.string() + ": " + ec.message();
    refusal = Refusal::kUnusable;
    return nullptr;
  }
  fs::path file = dataDir / kFileName;
  // O_TRUNC must stay out of the flags: the lock is not held yet, and emptying the file would
  // erase the holder's pid.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open " + file.string() + ": " + std::strerror(errno);
    refusal = Refusal::kUnusable;
    return nullptr;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because the calls below can overwrite errno.
    const int failure = errno;
    refusal = failure == EWOULDBLOCK ? Refusal::kInUse : Refusal::kUnusable;
    if (failure == EWOULDBLOCK) {
      const std::string pid = HolderPid(fd);
      error = "the game is already running on the data folder " + dataDir.string() +
              (pid.empty() ? std::string() : " (process " + pid + ")") +
              "; close it first, or start this one with --data-dir and another folder";
    } else {
      error = "cannot lock " + file.string() + ": " + std::strerror(failure);
    }
    close(fd);
    return nullptr;
  }
  WritePid(fd);
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd, std::move(file)));
}

DataDirLock::~DataDirLock() { close(fd_); }
