#pragma once
// The debug log: every message goes to SDL_Log; a LogCapture, while it lives, also keeps the
// messages so tests can read them. A message longer than 4000 bytes is cut there (at a whole
// character) and says how much was left out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

void Log(LogLevel level, std::string_view message);
inline void LogDebug(std::string_view m) { Log(LogLevel::Debug, m); }
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarn(std::string_view m) { Log(LogLevel::Warn, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }
// Logs the message only the first time this key is seen in the run.
void LogOnce(LogLevel level, std::string_view key, std::string_view message);

// The latest `count` lines (at most 32 are kept), oldest first, each led by its level's letter.
std::vector<std::string> RecentLogLines(size_t count);
// Lines logged so far in the run: a change tells a display that new lines arrived.
uint64_t LogLineCount();

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  // Whether any captured line contains the fragment.
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  friend void Log(LogLevel, std::string_view);
  std::vector<std::string> lines_;
  LogCapture* previous_;
};

}  // namespace eng
