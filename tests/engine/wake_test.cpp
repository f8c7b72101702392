// What the frame loop is asked for: the earliest deadline wins, at-once requests and deadlines
// of no time mean the next frame, and a decision forgets them all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/wake.h"

namespace {

TEST(WakeRequests, TheEarliestDeadlineWinsAndNoTimeMeansAtOnce) {
  struct Case {
    const char* what;
    std::vector<double> deadlines;
    bool now;
    std::optional<double> earliest;  // none: no deadline held
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{"nothing asked", {}, false, std::nullopt},
                        Case{"one deadline", {5}, false, 5.0},
                        Case{"the earliest of three", {5, 0.5, 2}, false, 0.5},
                        Case{"no time at all", {0}, true, std::nullopt},
                        Case{"a deadline past", {3, -1}, true, 3.0},
                        Case{"not a number", {nan}, true, std::nullopt}}) {
    SCOPED_TRACE(c.what);
    eng::WakeRequests wake;
    for (double d : c.deadlines) wake.In(d);
    EXPECT_EQ(wake.now(), c.now);
    const std::optional<double> left = wake.SecondsToEarliest();
    ASSERT_EQ(left.has_value(), c.earliest.has_value());
    if (!left) continue;
    // Measured against the clock since the request: a little less, never more.
    EXPECT_LE(*left, *c.earliest);
    EXPECT_GT(*left, *c.earliest - 0.25);
    wake.Clear();
    EXPECT_FALSE(wake.now());
    EXPECT_FALSE(wake.SecondsToEarliest());
  }
}

TEST(WakeRequests, TheFreeFunctionsReachTheCurrentRequestsOnly) {
  eng::WakeIn(1);  // no app: nothing to ask, nothing breaks
  eng::WakeNow();
  eng::WakeRequests wake;
  eng::WakeRequests::SetCurrent(&wake);
  eng::WakeIn(2);
  EXPECT_FALSE(wake.now());
  EXPECT_TRUE(wake.SecondsToEarliest());
  eng::WakeNow();
  EXPECT_TRUE(wake.now());
  eng::WakeRequests::SetCurrent(nullptr);
}

}  // namespace
