#include "core/deal_order.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/clock.h"
#include "engine/log.h"

namespace {

TEST(DealOrderTest, ShuffleIsAPermutationThatOnlyTheSeedDecides) {
  for (uint32_t seed : {1u, 2u, 99u}) {
    eng::Random a(seed), b(seed), other(seed + 1000);
    const DealOrder order = ShuffledDealOrder(a);
    EXPECT_TRUE(MakeDealOrder(order).has_value());
    EXPECT_EQ(ShuffledDealOrder(b), order);
    EXPECT_NE(ShuffledDealOrder(other), order);
    EXPECT_NE(order, IdentityDealOrder());
  }
}

TEST(DealOrderTest, OnlyEachIdOnceMakesADealOrder) {
  const DealOrder identity = IdentityDealOrder();
  std::vector<int> ids(identity.begin(), identity.end());
  EXPECT_TRUE(MakeDealOrder(ids).has_value());
  struct Case {
    const char* what;
    std::vector<int> ids;
  };
  std::vector<Case> cases = {{"47 ids", {ids.begin(), ids.end() - 1}}, {"49 ids", ids}, {"twice", ids},
                             {"id 48", ids},                          {"id -1", ids}, {"empty", {}}};
  cases[1].ids.push_back(0);
  cases[2].ids[5] = 6;
  cases[3].ids[47] = 48;
  cases[4].ids[0] = -1;
  for (const auto& c : cases) EXPECT_FALSE(MakeDealOrder(c.ids).has_value()) << c.what;
}

// The text with every line feed replaced by `separator`.
std::string Separated(const std::string& text, const std::string& separator) {
  std::string out;
  for (const char c : text) out += c == '\n' ? separator : std::string(1, c);
  return out;
}

TEST(DealOrderTest, StoredTextRoundTripsAndAnythingElseIsRefused) {
  eng::Random random(5);
  const DealOrder order = ShuffledDealOrder(random);
  const std::string text = DealOrderText(order);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 47);
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(ParseDealOrder(text), order);

  // What another tool may do to the text leaves no doubt about the order.
  const size_t second = text.find('\n') + 1;
  const std::string readable[] = {text + "\n",
                                  "\n" + text,
                                  " " + text,
                                  Separated(text, "\r\n"),
                                  Separated(text, " \n\t"),
                                  text.substr(0, second) + "\n\n" + text.substr(second)};
  for (const auto& stray : readable) {
    eng::LogCapture log;
    EXPECT_EQ(ParseDealOrder(stray), order) << stray;
    EXPECT_TRUE(log.lines().empty()) << stray;
  }

  const std::string cut = text.substr(0, text.rfind('\n'));
  const std::string refused[] = {"",         "\n\n",       "x\n" + text.substr(second), cut,
                                 cut + "\n0", cut + "\n4a", cut + "\n47.0",             Separated(text, " ")};
  for (const auto& bad : refused) {
    eng::LogCapture log;
    EXPECT_FALSE(ParseDealOrder(bad).has_value()) << bad;
    EXPECT_TRUE(log.Contains("stored deal order refused")) << bad;
  }
}

}  // namespace
