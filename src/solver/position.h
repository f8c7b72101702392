#pragma once
// A table as the solver sees it: every card known, by value only (rank and suit), so that equal
// cards are one. Columns keep their face-down cards at the bottom and remember how many cards on
// top form the movable run, exactly as the table's columns do; the stock is a list of piles in
// the order they will be dealt. Nothing here depends on the engine or on scene nodes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace solver {

constexpr int kColumns = 6;
constexpr int kRanks = 6;
constexpr int kRunLength = 6;
constexpr int kMaxCards = 48;
constexpr int kRuns = kMaxCards / kRunLength;

// A card value: rank 0-5 in the low three bits, suit 0-3 above them.
using CardValue = uint8_t;
constexpr CardValue MakeCard(int rank, int suit) { return static_cast<CardValue>(suit << 3 | rank); }
constexpr int RankOf(CardValue c) { return c & 7; }
constexpr int SuitOf(CardValue c) { return c >> 3; }
// `upper` continues a run on `below`: one rank lower and of the same suit.
constexpr bool Continues(CardValue upper, CardValue below) { return upper + 1 == below; }

struct Column {
  // Bottom first; cards[0, faceDown) lie face down, the last `movable` cards are the movable run.
  std::array<CardValue, kMaxCards> cards{};
  uint8_t count = 0;
  uint8_t faceDown = 0;
  uint8_t movable = 0;

  CardValue Top() const { return cards[count - 1]; }
  bool Empty() const { return count == 0; }
};

struct Position {
  std::array<Column, kColumns> columns{};
  // The stock piles, the first to deal first; card i of a pile goes to column i. Piles before
  // `dealt` are on the table already.
  std::vector<std::array<CardValue, kColumns>> stock;
  int dealt = 0;
  // Complete runs in the foundation slots.
  int completed = 0;

  // Cards on the columns and in the undealt piles.
  int CardsLeft() const;
  int PilesLeft() const { return static_cast<int>(stock.size()) - dealt; }
  // Every column empty and the stock dealt out.
  bool Won() const;
};

// One step of a winning line. Completions are not steps: a complete run leaves at once.
struct Move {
  enum class Kind : uint8_t { Play, Deal };
  Kind kind = Kind::Play;
  // Play: `count` cards from the top of column `from` onto column `to`.
  int8_t from = 0;
  int8_t to = 0;
  int8_t count = 0;

  static Move Play(int from, int to, int count) {
    return {Kind::Play, static_cast<int8_t>(from), static_cast<int8_t>(to), static_cast<int8_t>(count)};
  }
  static Move Deal() { return {Kind::Deal, 0, 0, 0}; }
  bool operator==(const Move&) const = default;
};

// "deal", or "FROM>TO xCOUNT" for a play.
std::string MoveText(const Move& move);

// Whether `position` is one the rules can hold: at most 48 cards, every column's counts in
// range, its movable run a same-suit descending run and no complete run left on a column.
bool IsWellFormed(const Position& position);

}  // namespace solver
