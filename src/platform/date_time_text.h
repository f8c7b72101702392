#pragma once
// The stored text form of a local date and time: year, month, day, hour, minute and second as
// plain decimal numbers separated by single spaces ("2024 3 7 9 5 0").
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

std::string DateTime2Str(const DateTime& dateTime);
// The date and time of the first six numbers of `str`; nullopt when there are fewer, a piece is
// not a decimal number, or the numbers name no date and time.
std::optional<DateTime> Str2DateTime(std::string_view str);

// Local time conversions. The clock holds about 292 years either side of 1970 (it counts
// nanoseconds in 64 bits): a date outside that, or one the system cannot convert, gives nullopt.
DateTime ToDateTime(std::chrono::system_clock::time_point at);
std::optional<std::chrono::system_clock::time_point> ToTimePoint(const DateTime& dateTime);
