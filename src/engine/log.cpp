/*
 * Bounds each message, passes it to SDL's logger and then records it, under one mutex, for the
 * active capture and the recent lines. LogOnce filters by key before joining that path. Captures
 * nest through a global pointer, so they must be destroyed in reverse order of construction.
 */
#include "engine/log.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>

#include "engine/utf8.h"

namespace eng {
namespace {
LogCapture* g_capture = nullptr;
std::mutex g_mutex;
// The latest lines, for the on-screen diagnostics.
constexpr size_t kRecentLines = 32;
std::deque<std::string> g_recent;
uint64_t g_count = 0;

const char* LevelTag(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "D ";
    case LogLevel::Info: return "I ";
    case LogLevel::Warn: return "W ";
    case LogLevel::Error: return "E ";
  }
  return "";
}

SDL_LogPriority PriorityOf(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return SDL_LOG_PRIORITY_DEBUG;
    case LogLevel::Info: return SDL_LOG_PRIORITY_INFO;
    case LogLevel::Warn: return SDL_LOG_PRIORITY_WARN;
    case LogLevel::Error: return SDL_LOG_PRIORITY_ERROR;
  }
  return SDL_LOG_PRIORITY_INFO;
}

// Longer messages are cut: SDL's logger takes at most a few kilobytes, and a message built from
// outside input (a whole text file, say) must not reach it at any length.
constexpr size_t kMaxMessageBytes = 4000;

std::string Bounded(std::string_view message) {
  const std::string_view kept = Utf8Prefix(message, kMaxMessageBytes);
  if (kept.size() == message.size()) return std::string(message);
  // The note comes on top of the limit: keeping 4000 of 5000 bytes appends "... (1000 more
  // bytes)".
  return std::string(kept) + "... (" + std::to_string(message.size() - kept.size()) + " more bytes)";
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
  const std::string text = Bounded(message);
  // Passed through "%s" so that percent signs in the text are not read as formats. The mutex is
  // not held yet, so an SDL log callback may itself log.
  SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, PriorityOf(level), "%s", text.c_str());
  std::lock_guard lock(g_mutex);
  if (g_capture) g_capture->lines_.push_back(text);
  g_recent.push_back(LevelTag(level) + text);
  if (g_recent.size() > kRecentLines) g_recent.pop_front();
  // Keeps counting after old lines are dropped, unlike the size of g_recent.
  ++g_count;
}

std::vector<std::string> RecentLogLines(size_t count) {
  std::lock_guard lock(g_mutex);
  // Clamped to stay inside the deque; the lines come back oldest first.
  const size_t n = std::min(count, g_recent.size());
  return {g_recent.end() - static_cast<std::ptrdiff_t>(n), g_recent.end()};
}

uint64_t LogLineCount() {
  std::lock_guard lock(g_mutex);
  return g_count;
}

void LogOnce(LogLevel level, std::string_view key, std::string_view message) {
  static std::set<std::string, std::less<>> seen;
  {
    // This lock must end before Log, which takes the same non-recursive mutex.
    std::lock_guard lock(g_mutex);
    if (!seen.emplace(key).second) return;
  }
  Log(level, message);
}

LogCapture::LogCapture() {
  std::lock_guard lock(g_mutex);
  // Only the innermost capture receives lines; the outer one resumes when it ends.
  previous_ = g_capture;
  g_capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_mutex);
  g_capture = previous_;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts matching lines, not occurrences: a line holding the fragment twice adds one.
size_t LogCapture::Count(std::string_view fragment) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace eng
