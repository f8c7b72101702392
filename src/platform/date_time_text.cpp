/*
 * Turns a local date and time into six spaced numbers and back, and converts between those fields
 * and the system clock. Reading splits the text at spaces, parses each of the first six pieces
 * strictly and checks the ranges before a DateTime is returned. The clock conversions go through
 * the C library's broken-down local time, so they depend on the process's time zone.
 */
#include "platform/date_time_text.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>
#include <vector>

namespace {

// The whole piece must be one number that fits an int: "12x", "+5" and an empty piece all give
// nullopt.
std::optional<int> ParseInt(std::string_view piece) {
  int value = 0;
  const char* end = piece.data() + piece.size();
  const auto [ptr, ec] = std::from_chars(piece.data(), end, value);
  if (ec != std::errc{} || ptr != end || piece.empty()) return std::nullopt;
  return value;
}

// Empty pieces are kept: "1  2" gives "1", "" and "2", so a doubled space makes Str2DateTime fail
// when the empty piece is among the first six.
std::vector<std::string_view> SplitAtSpaces(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t space = text.find(' ', start);
    const size_t end = space == std::string_view::npos ? text.size() : space;
    pieces.push_back(text.substr(start, end - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return pieces;
}

bool Valid(const DateTime& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour >= 0 && d.hour <= 23 &&
         d.minute >= 0 && d.minute <= 59 && d.second >= 0 && d.second <= 60 && d.year >= 1 && d.year <= 9999;
}

}  // namespace

std::string DateTime2Str(const DateTime& d) {
  return fmt::format("{} {} {} {} {} {}", d.year, d.month, d.day, d.hour, d.minute, d.second);
}

std::optional<DateTime> Str2DateTime(std::string_view str) {
  const auto pieces = SplitAtSpaces(str);
  if (pieces.size() < 6) return std::nullopt;
  int values[6];
  for (int i = 0; i < 6; ++i) {
    const auto value = ParseInt(pieces[i]);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  const DateTime d{values[0], values[1], values[2], values[3], values[4], values[5]};
  if (!Valid(d)) return std::nullopt;
  return d;
}

DateTime ToDateTime(std::chrono::system_clock::time_point at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  // The C fields count years from 1900 and months from 0: 124 and 2 become 2024 and 3.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::optional<std::chrono::system_clock::time_point> ToTimePoint(const DateTime& d) {
  using Clock = std::chrono::system_clock;
  std::tm local{};
  local.tm_year = d.year - 1900;
  local.tm_mon = d.month - 1;
  local.tm_mday = d.day;
  local.tm_hour = d.hour;
  local.tm_min = d.minute;
  local.tm_sec = d.second;
  // Lets mktime work out whether daylight saving time applies; 0 could shift summer times by an
  // hour.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  // -1 is also the last second of 1969 (UTC), which is a time: only then is it not a failure.
  if (t == static_cast<std::time_t>(-1) && d.year != 1969 && d.year != 1970) return std::nullopt;
  const auto seconds = [](Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  };
  // Compared in seconds: converting a time beyond the range would overflow.
  if (t <= seconds(Clock::time_point::min()) || t >= seconds(Clock::time_point::max())) return std::nullopt;
  return Clock::from_time_t(t);
}
