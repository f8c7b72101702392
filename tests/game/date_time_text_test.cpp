#include "platform/date_time_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(DateTimeText, TheClockHoldsTheDatesOfItsRangeOnly) {
  struct Case {
    DateTime date;
    bool held;
  };
  // The clock counts nanoseconds in 64 bits from 1970: 21 September 1677 to 11 April 2262.
  // The dates near the ends stay two days off them, whatever the time zone.
  const Case cases[] = {
      {{2024, 3, 7, 9, 5, 0}, true},      {{1970, 1, 1, 0, 0, 0}, true},     {{1969, 12, 31, 23, 59, 59}, true},
      {{2262, 4, 9, 0, 0, 0}, true},      {{1677, 9, 23, 0, 0, 0}, true},    {{2262, 4, 13, 0, 0, 0}, false},
      {{2263, 1, 1, 0, 0, 0}, false},     {{9999, 12, 31, 23, 59, 59}, false}, {{1677, 9, 19, 0, 0, 0}, false},
      {{1, 1, 1, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DateTime2Str(c.date));
    const auto at = ToTimePoint(c.date);
    ASSERT_EQ(at.has_value(), c.held);
    if (at) {
      EXPECT_EQ(ToDateTime(*at), c.date);
    }
  }
}

}  // namespace
