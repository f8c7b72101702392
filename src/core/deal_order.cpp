#include "core/deal_order.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <utility>
#include <vector>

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
  for (int i = 0; i < n; ++i) std::swap(order[i], order[random.Range(0, n)]);
  return order;
}

std::optional<DealOrder> MakeDealOrder(std::span<const int> ids) {
  DealOrder order;
  if (ids.size() != order.size()) return std::nullopt;
  std::array<bool, 48> seen{};
  for (size_t i = 0; i < ids.size(); ++i) {
    const int id = ids[i];
    if (id < 0 || id >= static_cast<int>(seen.size()) || seen[id]) return std::nullopt;
    seen[id] = true;
    order[i] = id;
  }
  return order;
}

std::string DealOrderText(const DealOrder& order) {
  std::string text;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0) text += '\n';
    text += std::to_string(order[i]);
  }
  return text;
}

std::optional<DealOrder> ParseDealOrder(std::string_view text) {
  std::vector<int> ids;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || ec != std::errc{} || ptr != piece.data() + piece.size()) {
      eng::LogError("stored deal order refused: \"" + std::string(piece) + "\" is not a number");
      return std::nullopt;
    }
    ids.push_back(value);
    if (end == text.size()) break;
    start = end + 1;
  }
  auto order = MakeDealOrder(ids);
  if (!order) eng::LogError("stored deal order refused: it is not each of the 48 card ids once");
  return order;
}
