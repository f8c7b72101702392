#include "solver/dead_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/deal_order.h"
#include "play/solver_table.h"
#include "solver/rules.h"

namespace {

using solver::Column;
using solver::MakeCard;
using solver::Move;
using solver::Position;

constexpr int S = 0, H = 1, D = 2, C = 3;

Column Col(std::vector<solver::CardValue> down, std::vector<solver::CardValue> up) {
  Column c;
  for (auto v : down) c.cards[c.count++] = v;
  c.faceDown = c.count;
  for (auto v : up) c.cards[c.count++] = v;
  if (!up.empty()) {
    c.movable = 1;
    while (c.movable < up.size() && solver::Continues(c.cards[c.count - c.movable], c.cards[c.count - c.movable - 1]))
      ++c.movable;
  }
  return c;
}

std::string Bytes(const Position& p) {
  std::vector<std::string> columns;
  for (const Column& c : p.columns) {
    std::string s{static_cast<char>(c.faceDown), static_cast<char>(c.movable), static_cast<char>(c.count)};
    s.append(reinterpret_cast<const char*>(c.cards.data()), c.count);
    columns.push_back(s);
  }
  std::sort(columns.begin(), columns.end());
  std::string out;
  for (const auto& c : columns) out += c;
  return out;
}

bool AnyEmpty(const Position& p) {
  return std::any_of(p.columns.begin(), p.columns.end(), [](const Column& c) { return c.Empty(); });
}

enum class Reach { Progress, None, TooMany };

// Every play from `start`, breadth first, until one empties a column or completes a run; none
// past `cap` positions.
Reach Explore(const Position& start, size_t cap) {
  std::unordered_set<std::string> seen{Bytes(start)};
  std::queue<Position> open;
  open.push(start);
  while (!open.empty()) {
    Position p = std::move(open.front());
    open.pop();
    for (int f = 0; f < solver::kColumns; ++f)
      for (int t = 0; t < solver::kColumns; ++t)
        for (int k = 1; k <= p.columns[f].movable; ++k) {
          if (!solver::CanPlay(p, f, t, k)) continue;
          const solver::Undo undo = solver::Apply(p, Move::Play(f, t, k));
          if (p.completed > start.completed || AnyEmpty(p)) return Reach::Progress;
          if (seen.insert(Bytes(p)).second) open.push(p);
          solver::TakeBack(p, undo);
        }
    if (seen.size() > cap) return Reach::TooMany;
  }
  return Reach::None;
}

// Two decks' worth of four-suit cards, some of them dealt round the columns with a few face
// down at the bottom of each; nothing left in the stock.
Position RandomDealtOut(std::mt19937& rng) {
  std::vector<solver::CardValue> deck;
  for (int copy = 0; copy < 2; ++copy)
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 0; rank < solver::kRanks; ++rank) deck.push_back(MakeCard(rank, suit));
  std::shuffle(deck.begin(), deck.end(), rng);
  const int cards = std::uniform_int_distribution<int>(14, 36)(rng);
  std::array<std::vector<solver::CardValue>, solver::kColumns> piles;
  for (int i = 0; i < cards; ++i) piles[i % solver::kColumns].push_back(deck[i]);
  Position p;
  for (int i = 0; i < solver::kColumns; ++i) {
    auto& pile = piles[i];
    const int down = std::uniform_int_distribution<int>(0, static_cast<int>(pile.size()) - 1)(rng);
    p.columns[i] = Col({pile.begin(), pile.begin() + down}, {pile.begin() + down, pile.end()});
  }
  return p;
}

// A numbered deal played at random, every legal move alike, until the stock is out and then
// some: tables with runs built on other suits and parts of runs moved apart, as in real play.
Position RandomlyPlayed(std::mt19937& rng) {
  const int difficulty = std::uniform_int_distribution<int>(1, 2)(rng);
  Position p = PositionOfDeal(DealOrderForNumber(static_cast<uint32_t>(rng())), difficulty);
  const int after = std::uniform_int_distribution<int>(0, 60)(rng);
  std::vector<Move> moves;
  for (int step = 0, past = 0; past <= after && step < 2000; ++step) {
    moves.clear();
    for (int f = 0; f < solver::kColumns; ++f)
      for (int t = 0; t < solver::kColumns; ++t)
        for (int k = 1; k <= p.columns[f].movable; ++k)
          if (solver::CanPlay(p, f, t, k)) moves.push_back(Move::Play(f, t, k));
    if (solver::CanDeal(p) && (moves.empty() || std::bernoulli_distribution(0.05)(rng))) moves = {Move::Deal()};
    if (moves.empty()) break;
    solver::Apply(p, moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)]);
    if (p.PilesLeft() == 0) ++past;
  }
  return p;
}

// Against the plain search on random tables, random cards dealt out and numbered deals played
// at random past the last stock deal: no line of play from a table called hopeless may empty a
// column or complete a run.
TEST(DeadEndTest, ATableCalledHopelessNeverEmptiesAColumnOrCompletesARun) {
  std::mt19937 rng(48);
  int hopeless = 0, live = 0;
  for (int i = 0; i < 500; ++i) {
    const Position p = i % 2 ? RandomDealtOut(rng) : RandomlyPlayed(rng);
    if (p.PilesLeft() > 0 || !solver::IsWellFormed(p)) continue;
    const Reach reach = Explore(p, 4'000);
    if (reach == Reach::TooMany) continue;
    if (solver::Hopeless(p)) {
      ++hopeless;
      ASSERT_EQ(reach, Reach::None) << "case " << i;
    } else if (reach == Reach::Progress) {
      ++live;
    }
  }
  // Both answers came up often: the check above ran, and the relaxation does not call every
  // table live.
  EXPECT_GE(hopeless, 100);
  EXPECT_GE(live, 100);
}

TEST(DeadEndTest, CraftedTables) {
  struct Case {
    const char* what;
    Position position;
    bool hopeless;
  };
  std::vector<Case> cases;
  // Every column stands on a five over a face-down card, and a five goes only to an empty column.
  Position fives;
  fives.columns[0] = Col({MakeCard(0, S)}, {MakeCard(5, H), MakeCard(4, D)});
  fives.columns[1] = Col({MakeCard(1, S)}, {MakeCard(5, D), MakeCard(4, H)});
  fives.columns[2] = Col({MakeCard(2, S)}, {MakeCard(5, C)});
  fives.columns[3] = Col({MakeCard(3, S)}, {MakeCard(5, C)});
  fives.columns[4] = Col({MakeCard(4, S)}, {MakeCard(5, H)});
  fives.columns[5] = Col({MakeCard(5, S)}, {MakeCard(5, D)});
  cases.push_back({"fives on every column", fives, true});
  {
    // The four of clubs goes onto a free five and turns the three of spades up, which goes onto
    // a four: the column is empty.
    Position p = fives;
    p.columns[3] = Col({MakeCard(3, S)}, {MakeCard(4, C)});
    cases.push_back({"a card turned up that can go", p, false});
  }
  {
    // The same, but the card turned up is a five.
    Position p = fives;
    p.columns[3] = Col({MakeCard(5, S)}, {MakeCard(4, C)});
    p.columns[5] = Col({MakeCard(3, S)}, {MakeCard(5, D)});
    cases.push_back({"a card turned up that cannot go", p, true});
  }
  {
    // The rest of the hearts lie loose on the fives, each free to go onto the next.
    Position p = fives;
    p.columns[0] = Col({MakeCard(0, S)}, {MakeCard(5, H), MakeCard(3, H)});
    p.columns[1] = Col({MakeCard(1, S)}, {MakeCard(5, D), MakeCard(4, H)});
    p.columns[2] = Col({MakeCard(2, S)}, {MakeCard(5, C), MakeCard(1, H)});
    p.columns[3] = Col({MakeCard(3, S)}, {MakeCard(5, C), MakeCard(2, H)});
    p.columns[5] = Col({MakeCard(5, S)}, {MakeCard(5, D), MakeCard(0, H)});
    cases.push_back({"a run that can be completed", p, false});
  }
  {
    Position p = fives;
    p.stock.push_back({MakeCard(0, H), MakeCard(0, H), MakeCard(0, D), MakeCard(0, D), MakeCard(0, C), MakeCard(0, C)});
    cases.push_back({"a pile still to deal", p, false});
  }
  {
    Position p = fives;
    p.columns[5] = Column{};
    cases.push_back({"an empty column", p, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(solver::IsWellFormed(c.position));
    EXPECT_EQ(solver::Hopeless(c.position), c.hopeless);
    if (c.position.PilesLeft() == 0) {
      EXPECT_EQ(Explore(c.position, 20'000) == Reach::None, c.hopeless);
    }
  }
}

}  // namespace
