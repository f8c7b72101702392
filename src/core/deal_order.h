#pragma once
// The deal order: the 48 card ids in the order they are laid out (positions 0-29 to the columns
// in turn, 30-47 to stock piles 0, 1 and 2). Its making, checking and stored text form.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {
class Random;
}

using DealOrder = std::array<int, 48>;

// 0, 1, ..., 47.
DealOrder IdentityDealOrder();
// Every position i in turn swapped with a position drawn uniformly from the whole array.
DealOrder ShuffledDealOrder(eng::Random& random);
// The deal of a deal number: the number seeds the project's generator, whose draws feed the
// shuffle above. A number names the same deal in every version; tests pin both.
DealOrder DealOrderForNumber(uint32_t number);
// A deal number typed or stored as text: decimal digits only (surrounding blanks allowed),
// 0 to 4294967295; nullopt for anything else.
std::optional<uint32_t> ParseDealNumber(std::string_view text);
// `ids` as a deal order when it holds each of the ids 0-47 exactly once; nullopt otherwise.
std::optional<DealOrder> MakeDealOrder(std::span<const int> ids);
// The stored form: the ids in decimal, separated by single line feeds, none at the end.
std::string DealOrderText(const DealOrder& order);
// The stored form read back; nullopt (with a logged error) unless it is exactly 48 decimal
// numbers that make a deal order.
std::optional<DealOrder> ParseDealOrder(std::string_view text);
