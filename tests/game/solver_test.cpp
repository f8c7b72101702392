#include "solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <optional>
#include <unordered_set>
#include <string>

#include "core/deal_order.h"
#include "play/solver_table.h"
#include "solver/dead_end.h"
#include "solver/rules.h"
#include "solver/search_plan.h"
#include "solver/solver_worker.h"
#include "table_fixture.h"

namespace {

using solver::Column;
using solver::MakeCard;
using solver::Move;
using solver::Position;
using solver::Verdict;

// Suits as the four-suit table numbers them.
constexpr int S = 0, H = 1, D = 2, C = 3;

// A column of `down` face-down cards under `up` face-up ones, its movable run the longest
// same-suit run on top, as the table's columns keep it.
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

std::vector<solver::CardValue> RunOf(int suit, int high, int low) {
  std::vector<solver::CardValue> run;
  for (int r = high; r >= low; --r) run.push_back(MakeCard(r, suit));
  return run;
}

// The table holding `p`, built from the table's own piles (cards chosen by value, at four suits).
struct TableOf {
  explicit TableOf(const Position& p) {
    table.SetCardsSuit(2);
    std::map<solver::CardValue, int> copies;
    auto card = [&](solver::CardValue v) -> Card& {
      return table.AllCards()[table_fixture::IdOf(solver::RankOf(v), solver::SuitOf(v), copies[v]++)];
    };
    for (int i = 0; i < solver::kColumns; ++i) {
      const Column& c = p.columns[i];
      GameHeap& gh = table.GHS()[i];
      for (int k = 0; k < c.faceDown; ++k) gh.PushByInit(card(c.cards[k]));
      for (int k = c.faceDown; k < c.count; ++k) {
        Card* up = &card(c.cards[k]);
        up->SetFront(true);
        gh.Push(std::span<Card* const>(&up, 1));
      }
    }
    const int piles = p.PilesLeft();
    for (int k = 0; k < piles; ++k)
      for (auto v : p.stock[p.dealt + k]) table.SHS()[piles - 1 - k].Push(card(v));
    // Piles the position does not hold count as dealt.
    for (int k = piles; k < TableModel::kStockCount; ++k) table.SHS()[k].Pop(table.GHS());
  }
  TableModel table;
};

bool TableWon(const TableModel& table) {
  for (const GameHeap& gh : table.GHS())
    if (gh.Count() > 0) return false;
  for (const StandbyHeap& sh : table.SHS())
    if (!sh.IsNull() && !sh.List().empty()) return false;
  return true;
}

std::string Text(const Position& p) {
  std::string s;
  for (const Column& c : p.columns) {
    s += std::to_string(c.faceDown) + "/" + std::to_string(c.movable) + ":";
    for (int i = 0; i < c.count; ++i) s += std::to_string(c.cards[i]) + ",";
    s += "|";
  }
  return s + "dealt " + std::to_string(p.dealt);
}

// The position's exact bytes: every column's counts and cards, and how much stock is dealt.
// `anyOrder` sorts the columns first, which is sound once no stock is left to deal.
std::string Bytes(const Position& p, bool anyOrder = false) {
  std::vector<std::string> columns;
  for (const Column& c : p.columns) {
    std::string s{static_cast<char>(c.faceDown), static_cast<char>(c.movable), static_cast<char>(c.count)};
    s.append(reinterpret_cast<const char*>(c.cards.data()), c.count);
    columns.push_back(s);
  }
  if (anyOrder && p.PilesLeft() == 0) std::sort(columns.begin(), columns.end());
  std::string out;
  for (const auto& c : columns) out += c;
  return out + static_cast<char>(p.dealt);
}

// Plays `line` on the table holding `start` through the game's own records, checking after
// every step that the solver's rules left the same position the table's did.
void ExpectLineWins(const Position& start, const std::vector<Move>& line) {
  TableOf built(start);
  TableModel& table = built.table;
  ASSERT_EQ(Text(PositionOf(table)), Text([&] {
              Position p = start;
              p.stock.erase(p.stock.begin(), p.stock.begin() + p.dealt);
              p.dealt = 0;
              return p;
            }()));
  Position mirror = PositionOf(table);
  int steps = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    ASSERT_TRUE(PlayOnTable(table, line[i], steps)) << "step " << i << " " << solver::MoveText(line[i]);
    // Taking the step back restores the position exactly, and the search relies on that.
    const std::string before = Bytes(mirror);
    const solver::Undo undo = solver::Apply(mirror, line[i]);
    const std::string after = Bytes(mirror);
    solver::TakeBack(mirror, undo);
    ASSERT_EQ(Bytes(mirror), before) << "step " << i;
    solver::Apply(mirror, line[i]);
    ASSERT_EQ(Bytes(mirror), after);
    ASSERT_EQ(Text(PositionOf(table)), Text([&] {
                Position p = mirror;
                p.stock.erase(p.stock.begin(), p.stock.begin() + p.dealt);
                p.dealt = 0;
                return p;
              }()))
        << "step " << i;
  }
  EXPECT_TRUE(TableWon(table));
}

// Every position reachable from `start` by every legal move, kept by its exact bytes (in any
// column order once the stock is out): the answer of a search without hashing, ordering or
// pruning; none past `cap` positions.
std::optional<Verdict> Exhaustive(const Position& start, size_t cap = 8'000) {
  std::unordered_set<std::string> seen{Bytes(start, true)};
  std::queue<Position> open;
  open.push(start);
  while (!open.empty()) {
    Position p = std::move(open.front());
    open.pop();
    if (p.Won()) return Verdict::Winnable;
    const auto visit = [&](const Move& m) {
      const solver::Undo undo = solver::Apply(p, m);
      if (seen.insert(Bytes(p, true)).second) open.push(p);
      solver::TakeBack(p, undo);
    };
    for (int f = 0; f < solver::kColumns; ++f)
      for (int t = 0; t < solver::kColumns; ++t)
        for (int k = 1; k <= p.columns[f].movable; ++k)
          if (solver::CanPlay(p, f, t, k)) visit(Move::Play(f, t, k));
    if (solver::CanDeal(p)) visit(Move::Deal());
    if (seen.size() > cap) return std::nullopt;
  }
  return Verdict::Lost;
}

TEST(SolverTest, CraftedPositionsGetTheirVerdictAndEveryWinReplaysOnTheTable) {
  struct Case {
    const char* what;
    Position position;
    Verdict verdict;
  };
  std::vector<Case> cases;
  {
    Position p;
    p.columns[0] = Col({}, RunOf(S, 5, 1));
    p.columns[1] = Col({}, {MakeCard(0, S)});
    cases.push_back({"one move completes the last run", p, Verdict::Winnable});
  }
  {
    // The 0 of spades lies face down under its own run; every other column stands on a five
    // that can only go to an empty column, and none can be emptied.
    Position p;
    p.columns[0] = Col({MakeCard(0, S)}, RunOf(S, 5, 1));
    p.columns[1] = Col({}, {MakeCard(5, H), MakeCard(4, D)});
    p.columns[2] = Col({}, {MakeCard(5, D), MakeCard(4, H)});
    p.columns[3] = Col({}, {MakeCard(5, C)});
    p.columns[4] = Col({}, {MakeCard(5, C)});
    p.columns[5] = Col({}, {MakeCard(5, H)});
    cases.push_back({"a needed card under its own run with no space", p, Verdict::Lost});
  }
  {
    // The zeros and the rest of diamonds are in the stock, dealt onto empty columns too.
    Position p;
    p.columns[0] = Col({}, RunOf(S, 5, 1));
    p.columns[1] = Col({}, RunOf(H, 5, 1));
    p.columns[2] = Col({}, RunOf(D, 5, 4));
    p.stock.push_back({MakeCard(0, S), MakeCard(0, H), MakeCard(3, D), MakeCard(2, D), MakeCard(1, D), MakeCard(0, D)});
    cases.push_back({"the stock must be dealt", p, Verdict::Winnable});
  }
  {
    // The 3 of hearts goes aside to an empty column, which turns the 4 up; then everything builds.
    Position p;
    p.columns[0] = Col({MakeCard(4, H)}, {MakeCard(3, H)});
    p.columns[1] = Col({}, {MakeCard(5, H)});
    p.columns[2] = Col({MakeCard(0, H)}, {MakeCard(2, H), MakeCard(1, S)});
    p.columns[3] = Col({}, RunOf(S, 5, 2));
    p.columns[4] = Col({}, {MakeCard(1, H)});
    p.columns[5] = Col({}, {MakeCard(0, S)});
    cases.push_back({"a face-down card under a run that must move twice", p, Verdict::Winnable});
  }
  {
    Position p;
    p.columns[0] = Col({}, {MakeCard(5, S), MakeCard(3, S)});
    cases.push_back({"a card that is not there", p, Verdict::Lost});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(solver::IsWellFormed(c.position));
    if (const auto truth = Exhaustive(c.position)) {
      EXPECT_EQ(*truth, c.verdict);
    }
    const solver::Result result = solver::Solve(c.position);
    EXPECT_EQ(result.verdict, c.verdict);
    if (result.verdict == Verdict::Winnable) ExpectLineWins(c.position, result.line);
  }
  EXPECT_EQ(solver::Solve(cases[0].position).line, (std::vector<Move>{Move::Play(1, 0, 1)}));
}

// Small random positions: one run, and another whole run or a few stray cards that can never
// complete, dealt round the columns (or partly into a stock pile), mostly face down, so that
// the reference search stays small.
Position RandomTiny(std::mt19937& rng) {
  std::vector<solver::CardValue> cards;
  const auto anySuit = [&] { return std::uniform_int_distribution<int>(0, 3)(rng); };
  const int suit = anySuit();
  for (int rank = 0; rank < 6; ++rank) cards.push_back(MakeCard(rank, suit));
  if (std::bernoulli_distribution(0.7)(rng)) {
    const int other = anySuit();
    for (int rank = 0; rank < 6; ++rank) cards.push_back(MakeCard(rank, other));
  } else {
    const int strays = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int i = 0; i < strays; ++i) cards.push_back(MakeCard(std::uniform_int_distribution<int>(0, 5)(rng), anySuit()));
  }
  std::shuffle(cards.begin(), cards.end(), rng);
  Position p;
  size_t next = 0;
  if (cards.size() == 12 && std::bernoulli_distribution(0.4)(rng)) {
    p.stock.emplace_back();
    for (auto& v : p.stock.back()) v = cards[next++];
  }
  std::array<std::vector<solver::CardValue>, solver::kColumns> piles;
  for (int i = 0; next < cards.size(); ++next, i = (i + 1) % solver::kColumns) piles[i].push_back(cards[next]);
  for (int i = 0; i < solver::kColumns; ++i) {
    auto& pile = piles[i];
    const int down = pile.empty() ? 0 : std::uniform_int_distribution<int>(0, static_cast<int>(pile.size()) - 1)(rng);
    p.columns[i] = Col({pile.begin(), pile.begin() + down}, {pile.begin() + down, pile.end()});
  }
  return p;
}

TEST(SolverTest, AgreesWithExhaustiveSearchOnSmallPositions) {
  std::mt19937 rng(19);
  int won = 0, lost = 0;
  for (int i = 0; i < 100; ++i) {
    const Position p = RandomTiny(rng);
    if (!solver::IsWellFormed(p)) continue;
    SCOPED_TRACE(Text(p));
    const auto truth = Exhaustive(p);
    if (!truth) continue;
    const solver::Result result = solver::Solve(p);
    ASSERT_EQ(result.verdict, *truth);
    if (*truth == Verdict::Winnable) {
      ++won;
      ExpectLineWins(p, result.line);
    } else {
      ++lost;
    }
  }
  // The sample holds both kinds, so both halves of the comparison ran.
  EXPECT_GE(won, 8);
  EXPECT_GE(lost, 8);
}

// A run and another run or six strays, one pile of them in the stock and the other six cards
// in two columns, all face down but their tops.
Position RandomWithStock(std::mt19937& rng) {
  const auto anySuit = [&] { return std::uniform_int_distribution<int>(0, 3)(rng); };
  std::vector<solver::CardValue> cards;
  const int first = anySuit(), second = anySuit();
  const bool strays = std::bernoulli_distribution(0.5)(rng);
  for (int rank = 0; rank < 6; ++rank) {
    cards.push_back(MakeCard(rank, first));
    cards.push_back(strays ? MakeCard(std::uniform_int_distribution<int>(0, 5)(rng), anySuit()) : MakeCard(rank, second));
  }
  std::shuffle(cards.begin(), cards.end(), rng);
  Position p;
  p.stock.emplace_back();
  std::copy(cards.begin(), cards.begin() + solver::kColumns, p.stock.back().begin());
  const auto split = cards.begin() + solver::kColumns + std::uniform_int_distribution<int>(1, 3)(rng);
  const int a = std::uniform_int_distribution<int>(0, solver::kColumns - 1)(rng);
  const int b = (a + std::uniform_int_distribution<int>(1, solver::kColumns - 1)(rng)) % solver::kColumns;
  p.columns[a] = Col({cards.begin() + solver::kColumns, split - 1}, {*(split - 1)});
  p.columns[b] = Col({split, cards.end() - 1}, {cards.back()});
  return p;
}

// Passes cut at every stock deal keep the subtrees they proved lost for the passes after them;
// whatever the caps, the verdict is that of one search that caps nothing (itself checked
// against the exhaustive search above), and every win replays on the table.
TEST(SolverTest, PassesCutAtEveryDealAgreeWithOneUncappedSearch) {
  struct Plan {
    const char* what;
    solver::SearchPlan plan;
  };
  // The guided passes are left out where the passes themselves are under test.
  const auto passesOnly = [](solver::SearchPlan plan) {
    plan.beamWidth = 0;
    return plan;
  };
  const Plan plans[] = {
      {"a few positions a deal, doubling, never uncapped", passesOnly({4, 2, 2, 0})},
      {"a few positions a deal, then uncapped", passesOnly({3, 3, 2, 1000})},
      {"the game's own plan", {}},
      {"the game's own plan without guided passes", passesOnly({})},
      {"a few positions a deal, paused for narrow guided passes again and again", [] {
         solver::SearchPlan plan{4, 2, 2, 0};
         plan.beamWidth = 1;
         plan.beamGrowth = 2;
         plan.beamSteps = 2;
         plan.beamLastSteps = 3;
         plan.probeStates = 3;
         return plan;
       }()},
  };
  const solver::SearchPlan uncapped = passesOnly({1, 2, 2, 1'000'000'000});
  std::mt19937 rng(30);
  int won = 0, lost = 0, reentered = 0;
  for (int i = 0; i < 24; ++i) {
    const Position p = RandomWithStock(rng);
    const solver::Result truth = solver::SolveWith(p, {.maxStates = 60'000}, uncapped);
    if (truth.verdict == Verdict::Unknown) continue;
    SCOPED_TRACE(Text(p));
    for (const Plan& plan : plans) {
      SCOPED_TRACE(plan.what);
      const solver::Result result = solver::SolveWith(p, {}, plan.plan);
      ASSERT_EQ(result.verdict, truth.verdict);
      if (truth.verdict == Verdict::Winnable) ExpectLineWins(p, result.line);
      reentered += result.states > truth.states;
    }
    ++(truth.verdict == Verdict::Winnable ? won : lost);
  }
  // Both verdicts came up, and cut passes entered positions again, so the proofs kept between
  // passes were relied on.
  EXPECT_GE(won, 4);
  EXPECT_GE(lost, 3);
  EXPECT_GE(reentered, 10);
}

// The table of a numbered deal at a difficulty, as the game deals it.
void DealByNumber(TableModel& table, int difficulty, uint32_t number) {
  table.SetCardsSuit(difficulty);
  table.SetCardsToHeapForInit(DealOrderForNumber(number));
}

// Plays an answered line on the real table, move by move, and checks that it wins.
void ExpectReplayWins(TableModel& table, const std::vector<Move>& line) {
  int steps = 0;
  for (const Move& m : line) ASSERT_TRUE(PlayOnTable(table, m, steps)) << solver::MoveText(m);
  EXPECT_TRUE(TableWon(table));
}

TEST(SolverTest, DealsByNumberAreWonOnTheTable) {
  struct Case {
    int difficulty;
    uint32_t number;
  };
  const Case cases[] = {{0, 1}, {0, 3}, {1, 1}, {1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.number));
    TableModel table;
    DealByNumber(table, c.difficulty, c.number);
    const Position start = PositionOf(table);
    const solver::Result result = solver::Solve(start);
    ASSERT_EQ(result.verdict, Verdict::Winnable);
    ExpectReplayWins(table, result.line);
    EXPECT_EQ(table.GetCompleteHeap(), nullptr);
  }
}

// The guided passes alone, given the whole budget with nothing left for the depth-first passes,
// find wins that replay on the table, four suits included.
TEST(SolverTest, GuidedPassesFindWinsThatReplayAndKeepEveryVerdict) {
  solver::SearchPlan plan;
  plan.probeStates = 0;
  const solver::Limits limits{.maxStates = plan.beamStates};
  struct Case {
    int difficulty;
    uint32_t number;
  };
  const Case cases[] = {{2, 2}, {2, 3}, {2, 4}, {2, 6}, {2, 9}, {2, 12}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 6}, {0, 7}, {0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.number));
    TableModel table;
    DealByNumber(table, c.difficulty, c.number);
    const Position start = PositionOf(table);
    const solver::Result result = solver::SolveWith(start, limits, plan);
    ASSERT_EQ(result.verdict, Verdict::Winnable);
    EXPECT_LE(result.states, plan.beamStates);
    if (c.difficulty == 2) ExpectLineWins(start, result.line);
    ExpectReplayWins(table, result.line);
  }
  // On tiny positions, with the guided passes first and the depth-first ones after them, the
  // answer is the exhaustive search's.
  std::mt19937 rng(41);
  int won = 0, lost = 0;
  for (int i = 0; i < 60; ++i) {
    const Position p = RandomTiny(rng);
    if (!solver::IsWellFormed(p)) continue;
    const auto truth = Exhaustive(p);
    if (!truth) continue;
    SCOPED_TRACE(Text(p));
    const solver::Result result = solver::SolveWith(p, {}, plan);
    ASSERT_EQ(result.verdict, *truth);
    ++(*truth == Verdict::Winnable ? won : lost);
    if (result.verdict == Verdict::Winnable) ExpectLineWins(p, result.line);
  }
  EXPECT_GE(won, 5);
  EXPECT_GE(lost, 5);
}

TEST(SolverTest, BudgetAndMalformedPositionsAnswerUnknown) {
  const Position deal = PositionOfDeal(DealOrderForNumber(3), 2);
  const solver::Result tight = solver::Solve(deal, {.maxStates = 50});
  EXPECT_EQ(tight.verdict, Verdict::Unknown);
  EXPECT_LE(tight.states, 51u);

  Position broken;
  broken.columns[0] = Col({}, RunOf(S, 5, 0));  // a complete run left on a column
  EXPECT_EQ(solver::Solve(broken).verdict, Verdict::Unknown);
  std::atomic<bool> cancel{true};
  const solver::Result cancelled = solver::Solve(deal, {.maxStates = 100'000'000, .cancel = &cancel});
  EXPECT_EQ(cancelled.verdict, Verdict::Unknown);
  EXPECT_TRUE(cancelled.cancelled);
}

// Waits for the worker's wake call; the test holds no time limit of its own.
struct Waker {
  void Wake() {
    std::lock_guard lock(mutex);
    ++calls;
    changed.notify_all();
  }
  void WaitFor(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return calls >= n; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
};

TEST(SolverWorkerTest, OnlyTheLatestQuestionIsAnswered) {
  Waker waker;
  solver::SolverWorker worker([&] { waker.Wake(); });
  Position easy;
  easy.columns[0] = Col({}, RunOf(S, 5, 1));
  easy.columns[1] = Col({}, {MakeCard(0, S)});
  // A long four-suit search, dropped by the easy question that follows it.
  worker.Submit(PositionOfDeal(DealOrderForNumber(11), 2), 50'000'000);
  const uint64_t latest = worker.Submit(easy, 1000);
  waker.WaitFor(1);
  const auto answer = worker.TakeAnswer();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->ticket, latest);
  EXPECT_EQ(answer->result.verdict, Verdict::Winnable);
  EXPECT_FALSE(worker.TakeAnswer().has_value());

  worker.Submit(PositionOfDeal(DealOrderForNumber(11), 2), 50'000'000);
  worker.Cancel();
  worker.Submit(easy, 1000);
  waker.WaitFor(2);
  EXPECT_EQ(worker.TakeAnswer()->ticket, worker.LatestTicket());
}

TEST(DealNumberTest, ANumberIsTheDealOfItsSeed) {
  eng::Random seeded(1);
  EXPECT_EQ(DealOrderForNumber(1), ShuffledDealOrder(seeded));
  EXPECT_EQ(DealOrderForNumber(4000000000u), DealOrderForNumber(4000000000u));
  EXPECT_NE(DealOrderForNumber(1), DealOrderForNumber(2));
  EXPECT_EQ(DealOrderForNumber(1)[0], 4);
  EXPECT_EQ(DealOrderForNumber(1)[47], 11);
}

bool AnyEmpty(const Position& p) {
  return std::any_of(p.columns.begin(), p.columns.end(), [](const Column& c) { return c.Empty(); });
}

enum class Reach { Progress, None, TooMany };

// Every play from `start`, breadth first, until one empties a column or completes a run; none
// past `cap` positions.
Reach Explore(const Position& start, size_t cap) {
  std::unordered_set<std::string> seen{Bytes(start, true)};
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
          if (seen.insert(Bytes(p, true)).second) open.push(p);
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
  // More cards than a game has: no claim, and nothing read or written past the table's cards.
  Position crowded;
  for (Column& c : crowded.columns)
    c = Col({MakeCard(0, S), MakeCard(1, S)}, std::vector<solver::CardValue>(7, MakeCard(5, H)));
  EXPECT_FALSE(solver::Hopeless(crowded));
}

}  // namespace
