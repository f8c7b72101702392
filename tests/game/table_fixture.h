#pragma once
// Helpers for the rules-model tests: picking cards by rank and suit, laying out columns exactly,
// whole-table snapshots, the table invariants and a random legal player.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/table_model.h"
#include "play/action_log.h"
#include "play/action_magic.h"

namespace table_fixture {

// Card ids of (rank, suit) at four suits: suit 3 holds ids 0-11, 0 holds 12-23, 2 holds 24-35
// and 1 holds 36-47; `copy` chooses between the two cards of that rank and suit.
int IdOf(int rank, int suit, int copy = 0);

// A scratch table at four suits, for building columns by hand.
class FourSuitTable {
 public:
  FourSuitTable() { table.SetCardsSuit(2); }
  Card& C(int rank, int suit, int copy = 0) { return table.AllCards()[IdOf(rank, suit, copy)]; }
  // Lays `down` face down, then `stuck` and `movable` face up so that they end exactly as the
  // column's unmovable cards and movable run (the boundary between them must break the run).
  void Lay(GameHeap& gh, std::initializer_list<Card*> down, std::initializer_list<Card*> stuck,
           std::initializer_list<Card*> movable);
  TableModel table;
};

std::vector<int> Ids(const std::vector<Card*>& cards);

// Everything the model says about the table, by card id and pile index.
struct TableSnapshot {
  std::array<std::array<std::vector<int>, 3>, 6> columns;  // unKnow, unMove, canMove
  std::array<std::vector<int>, 3> stock;
  std::array<bool, 3> dealt{};
  std::array<std::vector<int>, 8> slots;
  std::array<bool, 48> front{};
  std::array<int, 48> gh{};
  std::array<int, 48> sh{};
  bool operator==(const TableSnapshot&) const = default;
};
TableSnapshot Snap(const TableModel& table);
void PrintTo(const TableSnapshot& s, std::ostream* os);

// The violations of the table's invariants, empty when there are none: every card in exactly
// one place, gh/sh pointing at the piles that hold it, the column lists as the column rules say.
std::string Violations(const TableModel& table);

// Plays random legal actions on a table, recording them as the game does.
class RandomPlayer {
 public:
  RandomPlayer(TableModel& table, std::mt19937& rng, ActionLog& log) : table_(table), rng_(rng), log_(log) {}
  // One action (a move, a stock deal or a magic use) with the completions that follow it;
  // false when nothing can be done.
  bool Step();
  int steps() const { return steps_; }

 private:
  struct Candidate {
    Card* card;
    GameHeap* to;
  };
  std::vector<Candidate> Moves();
  std::vector<Card*> Buried();
  bool Move();
  bool Deal();
  bool Magic();
  bool Wand(const std::vector<ActionMagic::Move>& moves);
  void CompleteIfRun(GameHeap& gh);
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  template <typename T>
  T& PickFrom(std::vector<T>& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
  }

  TableModel& table_;
  std::mt19937& rng_;
  ActionLog& log_;
  int steps_ = 0;
};

}  // namespace table_fixture
