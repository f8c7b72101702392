/*
 * Builds columns by hand, records a whole table as card ids and pile indexes, checks it against
 * the table's rules and plays random actions on it. Snapshots hold numbers instead of pointers, so
 * two separate tables can be compared. RandomPlayer's Step chooses a move, a deal or a magic use,
 * the action classes change the table, and each successful action is moved into the shared log. A
 * completion is logged after the move or deal that caused it, so the log can be replayed forwards
 * and undone backwards.
 */
#include "table_fixture.h"

#include <sstream>

#include "play/action_complete.h"
#include "play/action_magic.h"
#include "play/action_play.h"
#include "play/action_standby.h"
#include "play/magic_search.h"

namespace table_fixture {

// Adds the first id of the suit, six for the second copy, and the rank: IdOf(5, 0, 1) is 12 + 6 +
// 5 = 23. The rank must be 0 to 5 and the copy 0 or 1; rank 6 of copy 0 would give the same id as
// rank 0 of copy 1.
int IdOf(int rank, int suit, int copy) {
  constexpr int kFirstIdOfSuit[] = {12, 36, 24, 0};
  return kFirstIdOfSuit[suit] + 6 * copy + rank;
}

void FourSuitTable::Lay(GameHeap& gh, std::initializer_list<Card*> down, std::initializer_list<Card*> stuck,
                        std::initializer_list<Card*> movable) {
  for (Card* c : down) gh.PushByInit(*c);
  for (Card* c : stuck) c->SetFront(true);
  for (Card* c : movable) c->SetFront(true);
  // The stuck cards go in first, since the movable run is the end of the column. An empty list is
  // skipped, so Push is not called with no cards.
  if (stuck.size() > 0) gh.Push(std::vector<Card*>(stuck));
  if (movable.size() > 0) gh.Push(std::vector<Card*>(movable));
  // Both lists are compared whole and in order, so the column must have no face-up cards before
  // Lay. A failed ASSERT leaves only Lay, and the calling test runs on.
  ASSERT_EQ(Ids(gh.UnMove()), Ids(std::vector<Card*>(stuck))) << "the boundary must break the run";
  ASSERT_EQ(Ids(gh.CanMove()), Ids(std::vector<Card*>(movable)));
}

std::vector<int> Ids(const std::vector<Card*>& cards) {
  std::vector<int> ids;
  for (const Card* c : cards) ids.push_back(c->GetId());
  return ids;
}

TableSnapshot Snap(const TableModel& table) {
  TableSnapshot s;
  for (int i = 0; i < 6; ++i) {
    const GameHeap& gh = table.GHS()[i];
    s.columns[i] = {Ids(gh.UnKnow()), Ids(gh.UnMove()), Ids(gh.CanMove())};
  }
  for (int i = 0; i < 3; ++i) {
    s.stock[i] = Ids(table.SHS()[i].List());
    // A stock keeps its six cards in List after it is dealt, so the list alone cannot tell the two
    // states apart.
    s.dealt[i] = table.SHS()[i].IsNull();
  }
  for (int i = 0; i < 8; ++i) s.slots[i] = Ids(table.CHS()[i].List());
  for (const Card& c : table.AllCards()) {
    s.front[c.GetId()] = c.Front();
    s.gh[c.GetId()] = table.GetGameHeapIndex(c.gh());
    s.sh[c.GetId()] = table.GetStandbyHeapIndex(c.sh());
  }
  return s;
}

namespace {
void PrintIds(std::ostream& os, const std::vector<int>& ids) {
  os << '[';
  for (size_t i = 0; i < ids.size(); ++i) os << (i ? " " : "") << ids[i];
  os << ']';
}
}  // namespace

// GoogleTest finds this by argument-dependent lookup when a snapshot comparison fails, so it must
// stay in the namespace of TableSnapshot. The gh and sh indexes are compared but not printed: two
// snapshots can differ and still print alike.
void PrintTo(const TableSnapshot& s, std::ostream* os) {
  for (int i = 0; i < 6; ++i) {
    *os << "\n  column " << i << ": ";
    for (const auto& list : s.columns[i]) PrintIds(*os, list);
  }
  for (int i = 0; i < 3; ++i) {
    *os << "\n  stock " << i << (s.dealt[i] ? " dealt " : " ");
    PrintIds(*os, s.stock[i]);
  }
  *os << "\n  slots:";
  for (const auto& slot : s.slots) PrintIds(*os, slot);
  *os << "\n  face up:";
  for (int id = 0; id < 48; ++id)
    if (s.front[id]) *os << ' ' << id;
}

std::string Violations(const TableModel& table) {
  std::ostringstream out;
  // Counts how often each card turns up in the columns, the undealt stocks and the slots. The last
  // loop wants exactly 1 for each id: 0 is a lost card, 2 a card held twice.
  std::array<int, 48> places{};
  for (int i = 0; i < 6; ++i) {
    const GameHeap& gh = table.GHS()[i];
    const auto check = [&](const std::vector<Card*>& list, bool faceUp, const char* name) {
      for (const Card* c : list) {
        ++places[c->GetId()];
        if (c->gh() != &gh) out << "card " << c->GetId() << " in column " << i << " has another gh\n";
        if (c->Front() != faceUp) out << "card " << c->GetId() << " in " << name << " of column " << i << " faces wrong\n";
      }
    };
    check(gh.UnKnow(), false, "unKnow");
    check(gh.UnMove(), true, "unMove");
    check(gh.CanMove(), true, "canMove");
    const auto& run = gh.CanMove();
    for (size_t k = 1; k < run.size(); ++k)
      if (!run[k]->IsNameberFrontIt(*run[k - 1]) || !run[k]->IsSameSuit(*run[k - 1]))
        out << "canMove of column " << i << " breaks at " << k << "\n";
    if (gh.Count() > 0 && run.empty()) out << "column " << i << " has cards but no movable run\n";
  }
  // Stocks are dealt from the highest index down: 2, then 1, then 0.
  for (int i = 0; i + 1 < 3; ++i)
    if (table.SHS()[i].IsNull() && !table.SHS()[i + 1].IsNull()) out << "stock " << i << " dealt before stock " << i + 1 << "\n";
  for (int i = 0; i < 3; ++i) {
    const StandbyHeap& sh = table.SHS()[i];
    if (sh.List().size() != 6) out << "stock " << i << " does not hold six cards\n";
    for (const Card* c : sh.List()) {
      if (c->sh() != &sh) out << "card " << c->GetId() << " of stock " << i << " has another sh\n";
      // A dealt stock still lists its cards, but they now lie in columns or slots and are counted
      // there.
      if (sh.IsNull()) continue;
      ++places[c->GetId()];
      if (c->gh() || c->Front()) out << "card " << c->GetId() << " in undealt stock " << i << " is on the table\n";
    }
  }
  for (int i = 0; i < 8; ++i) {
    const auto& run = table.CHS()[i].List();
    if (!run.empty() && run.size() != 6) out << "slot " << i << " holds " << run.size() << " cards\n";
    for (size_t k = 0; k < run.size(); ++k) {
      ++places[run[k]->GetId()];
      if (run[k]->gh()) out << "card " << run[k]->GetId() << " in slot " << i << " has a column\n";
      if (run[k]->Number() != 5 - static_cast<int>(k) || !run[k]->IsSameSuit(*run[0]))
        out << "slot " << i << " is not a complete run\n";
    }
  }
  for (int id = 0; id < 48; ++id)
    if (places[id] != 1) out << "card " << id << " lies in " << places[id] << " places\n";
  return out.str();
}

std::vector<RandomPlayer::Candidate> RandomPlayer::Moves() {
  std::vector<Candidate> moves;
  for (GameHeap& from : table_.GHS())
    for (Card* card : from.CanMove())
      for (GameHeap& to : table_.GHS())
        if (&to != &from && to.CanPush(*card)) moves.push_back({card, &to});
  return moves;
}

std::vector<Card*> RandomPlayer::Buried() {
  std::vector<Card*> buried;
  for (GameHeap& gh : table_.GHS()) {
    buried.insert(buried.end(), gh.UnKnow().begin(), gh.UnKnow().end());
    buried.insert(buried.end(), gh.UnMove().begin(), gh.UnMove().end());
  }
  return buried;
}

// With a stock and buried cards both at hand, a step is magic in 4% of cases, a deal in 0.96 *
// 0.08 = 7.68%, and otherwise tries a move. Without a legal move it falls back to a deal, then to
// magic.
bool RandomPlayer::Step() {
  const bool canDeal = table_.GetStandbyHeap() != nullptr;
  const bool canDig = !Buried().empty();
  if (canDig && Chance(0.04)) return Magic();
  if (canDeal && Chance(0.08)) return Deal();
  if (Move()) return true;
  if (canDeal) return Deal();
  if (canDig) return Magic();
  return false;
}

bool RandomPlayer::Move() {
  std::vector<Candidate> moves = Moves();
  // PickFrom needs a non-empty vector: its upper bound size() - 1 would wrap round at zero.
  if (moves.empty()) return false;
  const Candidate move = PickFrom(moves);
  auto action = ActionPlay::Perform(table_, *move.card, *move.to);
  EXPECT_TRUE(action) << "a legal move was refused";
  if (!action) return false;
  // Logged and counted before the completion, which takes its step count from steps_ and must
  // follow the move in the log.
  log_.push_back(std::move(action));
  ++steps_;
  CompleteIfRun(*move.to);
  return true;
}

bool RandomPlayer::Deal() {
  auto action = ActionStandby::Perform(table_);
  if (!action) return false;
  log_.push_back(std::move(action));
  ++steps_;
  // A deal can finish runs in several columns. The first completion takes the step count and
  // resets it, so a second one in the same deal is recorded with 0.
  for (GameHeap& gh : table_.GHS()) CompleteIfRun(gh);
  return true;
}

bool RandomPlayer::Magic() {
  // Mostly the wand's own choice, as a player's use makes it; else buried cards at random.
  MagicSearch search;
  const std::vector<ActionMagic::Move> wand = search.Search(table_);
  if (!wand.empty() && Chance(0.75)) return Wand(wand);
  std::vector<Card*> buried = Buried();
  std::shuffle(buried.begin(), buried.end(), rng_);
  // One to three cards, capped by what is there: with 2 buried and a draw of 3, count is 2. Taking
  // the front of the shuffled list keeps the cards distinct.
  const size_t count = std::min<size_t>(buried.size(), std::uniform_int_distribution<size_t>(1, 3)(rng_));
  std::vector<ActionMagic::Move> moves;
  for (size_t i = 0; i < count; ++i) {
    std::vector<GameHeap*> targets;
    for (GameHeap& gh : table_.GHS())
      if (&gh != buried[i]->gh()) targets.push_back(&gh);
    moves.push_back({buried[i], PickFrom(targets)});
  }
  auto action = ActionMagic::Perform(table_, moves);
  EXPECT_TRUE(action) << "a magic use on buried cards was refused";
  if (!action) return false;
  log_.push_back(std::move(action));
  return true;
}

bool RandomPlayer::Wand(const std::vector<ActionMagic::Move>& moves) {
  EXPECT_LE(moves.size(), 3u);
  // Checked before Perform, because the use moves the cards and so changes the gh compared here.
  for (size_t i = 0; i < moves.size(); ++i) {
    EXPECT_FALSE(moves[i].card->gh()->IsCanMove(*moves[i].card)) << "the wand chose a card that is not buried";
    EXPECT_NE(moves[i].card->gh(), moves[i].to) << "the wand chose a card of its target column";
    for (size_t j = 0; j < i; ++j) EXPECT_NE(moves[i].card, moves[j].card) << "the wand chose a card twice";
  }
  const TableSnapshot before = Snap(table_);
  auto action = ActionMagic::Perform(table_, moves);
  EXPECT_TRUE(action) << "the wand's own choice was refused";
  if (!action) return false;
  for (const ActionMagic::Move& m : moves) EXPECT_TRUE(m.card->Front()) << "a dug-out card lies face down";
  // Now and then the use is undone at once and made again: the table comes back exactly.
  if (Chance(0.3)) {
    const TableSnapshot after = Snap(table_);
    EXPECT_TRUE(action->UndoModel(table_));
    EXPECT_EQ(Snap(table_), before) << "undoing " << action->ToData();
    // The check ends on a redo, so the table matches the record that is logged next.
    EXPECT_TRUE(action->Redo(table_));
    EXPECT_EQ(Snap(table_), after) << "redoing " << action->ToData();
  }
  log_.push_back(std::move(action));
  return true;
}

void RandomPlayer::CompleteIfRun(GameHeap& gh) {
  if (!gh.CheakCanComplete()) return;
  auto action = ActionComplete::Perform(table_, gh, steps_);
  EXPECT_TRUE(action) << "a complete run was refused";
  if (!action) return;
  log_.push_back(std::move(action));
  steps_ = 0;
}

}  // namespace table_fixture
