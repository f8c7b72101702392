// The stored deal order and the number list under it: any text is read or refused without
// fault, what was read is written as a text that reads back the same, and a deal order is
// exactly a number list that holds each card id once.
#include "core/deal_order.h"
#include "data/number_list.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const std::optional<std::vector<int>> numbers = ParseNumberList(text);
  const std::optional<DealOrder> order = ParseDealOrder(text);
  if (numbers) {
    fuzz::Check(ParseNumberList(NumberListText(*numbers)) == numbers, "a written number list reads back otherwise");
    fuzz::Check(MakeDealOrder(*numbers) == order, "the deal order differs from its number list's");
  } else {
    fuzz::Check(!order, "a deal order read from a text that is no number list");
  }
  if (order) fuzz::Check(ParseDealOrder(DealOrderText(*order)) == order, "a written deal order reads back otherwise");
  return 0;
}
