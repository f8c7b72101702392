#include "solver/dead_end.h"

#include <array>
#include <cstdint>

namespace solver {

namespace {

using Cards = uint64_t;
constexpr Cards Bit(int i) { return Cards{1} << i; }

// Every card of a table, numbered bottom to top column after column, as sets of bits. The
// relaxation grows two sets until nothing changes. Each holds every card that can do the thing
// in some line of play up to the first column emptied or run completed, and perhaps more:
// - `top`: on top of its column where it lies now;
// - `here`: the lowest card of a run that moves off from where the card lies now.
// A card moves at all only in a run whose lowest card is it or one beneath it in its same-suit
// run, since its first move is from where it lies now. A card can also come to be on top
// elsewhere, once the card above it in the run it moved with goes; but that card went onto
// another card of the same rank, on top then, and so `top` holds a card of every rank that is
// ever on top anywhere, and one that lies beneath no card yet to move: whatever could go onto
// the first could have gone onto that one.
struct Relaxation {
  int count = 0;
  std::array<int8_t, kMaxCards> rank{};
  std::array<int8_t, kMaxCards> suit{};
  // The card directly above, or -1 at a column's top.
  std::array<int8_t, kMaxCards> above{};
  // The top of the same-suit run that starts at a card and goes up.
  std::array<int8_t, kMaxCards> chainTop{};
  // The cards of the same-suit run that ends at a card going down, itself included.
  std::array<Cards, kMaxCards> chainDown{};
  // The cards beneath a card in its column: while it lies there, they stay covered.
  std::array<Cards, kMaxCards> beneath{};
  std::array<Cards, kRanks + 1> ofRank{};
  std::array<std::array<Cards, kRanks>, 4> ofSuitRank{};
  // The bottom card of each column: when it moves, the column is empty.
  Cards bottoms = 0;

  Cards top = 0;
  Cards here = 0;

  // Card i is uncovered where it lies: the card above goes, as the lowest of a run, and i stays.
  bool Uncovered(int i) const { return above[i] < 0 || (here & Bit(above[i])); }

  // One sweep, from the top cards down so that uncovering runs down a column in one go;
  // answers whether a set grew.
  bool Sweep() {
    const Cards topBefore = top, hereBefore = here;
    for (int i = count - 1; i >= 0; --i) {
      if (Uncovered(i)) top |= Bit(i);
      // A run moves from card i when its top can be uncovered and a card one rank above i is
      // on top somewhere that i does not cover.
      if (Uncovered(chainTop[i]) && (top & ofRank[rank[i] + 1] & ~beneath[i])) here |= Bit(i);
    }
    return top != topBefore || here != hereBefore;
  }

  Cards Moved() const {
    Cards moved = 0;
    for (int i = 0; i < count; ++i)
      if (here & chainDown[i]) moved |= Bit(i);
    return moved;
  }

  // A king whose run could grow to a complete one from cards that move.
  bool MayComplete(Cards moved) const {
    for (int i = 0; i < count; ++i) {
      if (rank[i] != kRanks - 1) continue;
      const int t = chainTop[i];
      if (!Uncovered(t)) continue;
      bool all = true;
      for (int r = rank[t] - 1; r >= 0 && all; --r) all = (ofSuitRank[suit[i]][r] & moved) != 0;
      if (all) return true;
    }
    return false;
  }
};

// Lays the table out; answers false when a column is empty, or when the table holds more cards
// than a game has (no table of the rules does; the sets have a bit for each card).
bool Build(const Position& p, Relaxation& r) {
  for (int c = 0; c < kColumns; ++c) {
    const Column& column = p.columns[c];
    if (column.Empty() || r.count + column.count > kMaxCards || column.faceDown >= column.count) return false;
    const int first = r.count;
    r.bottoms |= Bit(first);
    for (int i = 0; i < column.count; ++i) {
      const int n = r.count++;
      r.rank[n] = static_cast<int8_t>(RankOf(column.cards[i]));
      r.suit[n] = static_cast<int8_t>(SuitOf(column.cards[i]));
      r.above[n] = i + 1 < column.count ? static_cast<int8_t>(n + 1) : -1;
      r.beneath[n] = Bit(n) - Bit(first);
      // Face-down cards never make a run with their neighbours: each turns up alone.
      const bool continues = i > column.faceDown && Continues(column.cards[i], column.cards[i - 1]);
      r.chainDown[n] = Bit(n) | (continues ? r.chainDown[n - 1] : 0);
      r.ofRank[r.rank[n]] |= Bit(n);
      r.ofSuitRank[r.suit[n]][r.rank[n]] |= Bit(n);
    }
    for (int n = r.count - 1; n >= first; --n) {
      const int up = r.above[n];
      r.chainTop[n] = up >= 0 && (r.chainDown[up] & Bit(n)) ? r.chainTop[up] : static_cast<int8_t>(n);
    }
  }
  return true;
}

}  // namespace

bool Hopeless(const Position& p) {
  if (p.PilesLeft() > 0 || p.Won()) return false;
  Relaxation r;
  if (!Build(p, r)) return false;
  // A column's bottom card is the lowest of its own same-suit run, so it moves only from `here`.
  while (r.Sweep())
    if (r.here & r.bottoms) return false;
  return !(r.here & r.bottoms) && !r.MayComplete(r.Moved());
}

}  // namespace solver
