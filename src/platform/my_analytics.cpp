/*
 * Gathers the player's settings, the table's look and the game's counts into ordered lists of text
 * pairs and hands each list to an analytics client. Both end-of-game entry points send the same
 * two events in the same order and differ only in the win flag. Values are read when an event is
 * built, so a list shows the state at the moment of the call. The file client formats a list as
 * one JSON line, moves a full file aside and then appends, opening and closing the file for each
 * event.
 */
#include "platform/my_analytics.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "data/data_manager.h"
#include "engine/log.h"

namespace {

std::string Bool(bool b) { return b ? "True" : "False"; }

// Values other than 1 and 2, 0 and out-of-range ones included, read as "1 Suit".
std::string Mode(int difficulty) {
  if (difficulty == 1) return "2 Suits";
  if (difficulty == 2) return "4 Suits";
  return "1 Suit";
}

// The numbers of the built-in card backs and backgrounds; the player's own sit behind them.
constexpr int kUserCardBack = 7;
constexpr int kUserBackground = 5;

// Whole seconds in UTC. The text is 20 characters for a four-digit year, such as
// 2001-02-03T04:05:06Z, so the buffer holds it.
std::string IsoTime(std::chrono::system_clock::time_point at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

MyAnalytics::MyAnalytics(AnalyticsClient& client, AnalyticsSources sources)
    : client_(client), sources_(std::move(sources)) {}

void MyAnalytics::OnWinEvent() {
  FLGameState1Event();
  FLGameState2Event(true);
}

void MyAnalytics::OnLoseEvent() {
  FLGameState1Event();
  FLGameState2Event(false);
}

AnalyticsParameters MyAnalytics::GameState1() const {
  const DataManager* d = sources_.data;
  // Without stored data the list is empty, but the event itself is still sent.
  if (!d) return {};
  return {{"mode", Mode(d->GameDifficult())},
          {"Sound Control", Bool(d->SettingSoundControl())},
          {"Lock Orientation", Bool(d->SettingLockOrientation())},
          {"Tap Move", Bool(d->SettingTapMove())},
          {"End Animation", Bool(d->SettingWinAnimation())},
          {"Auto Hints", Bool(d->SettingAutoHint())},
          {"Left Handed", Bool(d->SettingLeftHandMode())}};
}

AnalyticsParameters MyAnalytics::GameState2(bool win) const {
  const DataManager* d = sources_.data;
  if (!d) return {};
  const int back = d->SettingCardBack();
  const int bg = d->SettingBG();
  // A count whose source is not set is sent as "0".
  const auto count = [](const std::function<int()>& f) { return std::to_string(f ? f() : 0); };
  return {{"land", Bool(sources_.landscape && sources_.landscape())},
          {"cardface", "cardface" + std::to_string(d->SettingCardFront())},
          {"cardback", back == kUserCardBack ? "userdefined_backcard" : "cardback" + std::to_string(back)},
          {"background", bg == kUserBackground ? "userdefined-background" : "bg" + std::to_string(bg)},
          {"win", Bool(win)},
          {"undo_cnt", count(sources_.undoCount)},
          {"hint_cnt", count(sources_.hintCount)}};
}

void MyAnalytics::FLGameState1Event() {
  dic = GameState1();
  LogEvent("game-state-1", dic);
}

void MyAnalytics::FLGameState2Event(bool win) {
  dic = GameState2(win);
  LogEvent("game-state-2", dic);
}

void MyAnalytics::LogEvent(const std::string& event, const AnalyticsParameters& parameters) {
  client_.LogEvent(event, parameters);
}

// --- the desktop's client ---

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file,
                                       std::function<std::chrono::system_clock::time_point()> now)
    : file_(std::move(file)), now_(std::move(now)) {}

std::string JsonLinesAnalytics::Line(std::chrono::system_clock::time_point at, const std::string& name,
                                     const AnalyticsParameters& parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::array();
  // params is already an array, so each pair is appended as a two-element array, such as
  // ["win","True"], and the order of the list is kept.
  for (const auto& [key, value] : parameters) params.push_back({key, value});
  const nlohmann::ordered_json line = {{"time", IsoTime(at)}, {"name", name}, {"parameters", params}};
  // Invalid UTF-8 in a value is replaced, never a reason to lose the event.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonLinesAnalytics::RotateIfFull() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file_, ec);
  // An error here usually means that the file does not exist yet, which leaves nothing to rotate.
  // The size is checked before the append, so the last line may carry a file past the limit.
  if (ec || size < kRotateBytes) return;
  std::filesystem::path older = file_;
  older += ".1";
  // The rename replaces an older ".1". If it fails, events go on being appended to the full file.
  std::filesystem::rename(file_, older, ec);
  if (ec) eng::LogError("analytics: could not rotate " + file_.string() + ": " + ec.message());
}

void JsonLinesAnalytics::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
  const auto at = now_ ? now_() : std::chrono::system_clock::now();
  const std::string line = Line(at, name, parameters) + "\n";
  RotateIfFull();
  std::FILE* f = std::fopen(file_.c_str(), "ab");
  bool written = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // fclose writes out what is still buffered, so a full disk may show only here. It stands first
  // in the condition so that the file is closed after a short write too.
  if (f) written = std::fclose(f) == 0 && written;
  if (written) {
    // Clearing the flag lets a later failure be logged again.
    failed_ = false;
    return;
  }
  if (!failed_) eng::LogError("analytics: cannot write " + file_.string() + "; events are dropped until it can be");
  failed_ = true;
}
