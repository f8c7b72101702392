/*
 * Makes deal orders by a seeded shuffle and checks those that come from outside. Both text parsers
 * refuse bad input whole instead of repairing it, and ParseDealOrder passes its numbers through
 * MakeDealOrder.
 */
#include "core/deal_order.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "data/number_list.h"
#include "engine/clock.h"
#include "engine/log.h"

DealOrder IdentityDealOrder() {
  DealOrder order;
  std::iota(order.begin(), order.end(), 0);
  return order;
}

DealOrder ShuffledDealOrder(eng::Random& random) {
  DealOrder order = IdentityDealOrder();
  const int n = static_cast<int>(order.size());
  // One draw per position, always over the full range; another count or range would change the
  // deal behind every number.
  for (int i = 0; i < n; ++i) std::swap(order[i], order[random.Range(0, n)]);
  return order;
}

DealOrder DealOrderForNumber(uint32_t number) {
  eng::Random random(number);
  return ShuffledDealOrder(random);
}

std::optional<uint32_t> ParseDealNumber(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Ten digits cannot overflow the 64-bit sum; 4294967296 passes here and fails the UINT32_MAX
  // test. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<DealOrder> MakeDealOrder(std::span<const int> ids) {
  DealOrder order;
  if (ids.size() != order.size()) return std::nullopt;
  std::array<bool, 48> seen{};
  for (size_t i = 0; i < ids.size(); ++i) {
    const int id = ids[i];
    // The range test must precede `seen[id]`. With 48 ids, none repeated and all in range, none
    // can be missing.
    if (id < 0 || id >= static_cast<int>(seen.size()) || seen[id]) return std::nullopt;
    seen[id] = true;
    order[i] = id;
  }
  return order;
}

std::string DealOrderText(const DealOrder& order) { return NumberListText(order); }

std::optional<DealOrder> ParseDealOrder(std::string_view text) {
  const auto ids = ParseNumberList(text);
  if (!ids) {
    eng::LogError("stored deal order refused: it is not a list of whole numbers");
    return std::nullopt;
  }
  auto order = MakeDealOrder(*ids);
  if (!order) eng::LogError("stored deal order refused: it is not each of the 48 card ids once");
  return order;
}
