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

// A seed names a deal only while the generator and its mapping onto a range stay the same; the
// mapping is the standard library's, which differs from one library to another.
TEST(DealOrderTest, GeneratorDrawsStayTheSame) {
  eng::Random random(1);
  std::vector<uint32_t> raw;
  for (int i = 0; i < 5; ++i) raw.push_back(random.engine()());
  EXPECT_EQ(raw, (std::vector<uint32_t>{1791095845u, 4282876139u, 3093770124u, 4005303368u, 491263u}));

  random.Seed(1);
  std::vector<int> draws;
  for (int i = 0; i < 10; ++i) draws.push_back(random.Range(0, 48));
  EXPECT_EQ(draws, (std::vector<int>{20, 47, 34, 44, 0, 6, 14, 47, 7, 11}));
}

// Each position swaps with one drawn from the whole deck, not from the unshuffled rest: a deal
// stored or numbered before must come out card for card the same.
TEST(DealOrderTest, ShuffleGivesTheseDecks) {
  struct Case {
    uint32_t seed;
    DealOrder deck;
  };
  const Case cases[] = {
      {1, {4,  28, 34, 44, 37, 6,  36, 8,  12, 38, 20, 27, 1,  18, 16, 17, 9,  3,  25, 40, 35, 33, 15, 13,
           7,  29, 2,  19, 47, 32, 22, 43, 0,  26, 41, 30, 14, 39, 31, 45, 24, 42, 46, 5,  21, 10, 23, 11}},
      {2, {20, 2,  8,  42, 21, 5,  24, 11, 47, 12, 9,  23, 31, 43, 41, 45, 29, 7,  15, 35, 3,  39, 25, 1,
           36, 32, 13, 28, 6,  34, 37, 18, 40, 0,  22, 30, 17, 27, 44, 46, 4,  16, 38, 33, 14, 10, 26, 19}},
      {7, {17, 22, 37, 26, 13, 46, 34, 4,  42, 14, 29, 36, 7,  28, 15, 18, 31, 3,  19, 1,  32, 6,  38, 20,
           23, 11, 8,  0,  40, 27, 43, 33, 25, 24, 41, 44, 39, 47, 10, 35, 30, 2,  45, 21, 12, 5,  9,  16}},
  };
  for (const Case& c : cases) {
    eng::Random random(c.seed);
    EXPECT_EQ(ShuffledDealOrder(random), c.deck) << "seed " << c.seed;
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
