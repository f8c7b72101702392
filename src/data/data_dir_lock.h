#pragma once
// The claim of one running game on its data folder: an exclusive advisory lock on the file
// "marrowfin.lock" there, held for the life of the object and released by the system when the
// process ends in any way, so a killed game never leaves a stale claim behind.
#include <filesystem>
#include <memory>
#include <string>

class DataDirLock {
 public:
  static constexpr const char* kFileName = "marrowfin.lock";

  // Why a claim was not taken.
  enum class Refusal {
    kInUse,     // another process holds the folder
    kUnusable,  // the folder or the lock file cannot be made, opened for writing or locked
  };

  // Creates the folder when missing and takes the lock. When another process holds it, or the
  // folder or the lock file cannot be used, answers null with `error` saying why and `why` (when
  // given) which case it is; a refused attempt changes nothing in the folder. The lock is not
  // inherited by programs the game starts.
  static std::unique_ptr<DataDirLock> TryAcquire(const std::filesystem::path& dataDir, std::string& error,
                                                 Refusal* why = nullptr);

  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  const std::filesystem::path& file() const { return file_; }

 private:
  DataDirLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}

  int fd_;
  std::filesystem::path file_;
};
