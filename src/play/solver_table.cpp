/*
 * Translates tables into solver positions and plays solver moves back on a table. PositionOf
 * copies card values, so its result does not depend on the table afterwards. PlayOnTable goes
 * through the Perform functions of the game's own actions and then looks for completed runs,
 * carrying the caller's step count through both.
 */
#include "play/solver_table.h"

#include "play/action_complete.h"
#include "play/action_play.h"
#include "play/action_standby.h"

namespace {

solver::CardValue ValueOf(const Card& card) { return solver::MakeCard(card.Number(), card.Suit()); }

solver::Column ColumnOf(const GameHeap& gh) {
  solver::Column column;
  // Keeps the column's own order, with the card at the free end last.
  for (int i = 0; i < gh.Count(); ++i) column.cards[i] = ValueOf(*gh.Item(i));
  column.count = static_cast<uint8_t>(gh.Count());
  column.faceDown = static_cast<uint8_t>(gh.UnKnow().size());
  column.movable = static_cast<uint8_t>(gh.CanMoveCount());
  return column;
}

}  // namespace

solver::Position PositionOf(const TableModel& table) {
  solver::Position position;
  for (int i = 0; i < TableModel::kColumnCount; ++i) position.columns[i] = ColumnOf(table.GHS()[i]);
  // The undealt pile with the highest index is dealt first.
  for (int i = TableModel::kStockCount - 1; i >= 0; --i) {
    const StandbyHeap& sh = table.SHS()[i];
    // Only a pile with exactly one card per column is taken over, because a solver pile is a fixed
    // array of that size.
    if (sh.IsNull() || sh.List().size() != solver::kColumns) continue;
    std::array<solver::CardValue, solver::kColumns> pile{};
    for (int c = 0; c < solver::kColumns; ++c) pile[c] = ValueOf(*sh.List()[c]);
    position.stock.push_back(pile);
  }
  for (const CompleteHeap& ch : table.CHS())
    if (!ch.IsNull()) ++position.completed;
  return position;
}

solver::Position PositionOfDeal(const DealOrder& order, int difficulty) {
  // A temporary table is dealt by the normal setup, so the face-down and movable counts come from
  // the same code as in play.
  TableModel table;
  table.SetCardsSuit(difficulty);
  table.SetCardsToHeapForInit(order);
  return PositionOf(table);
}

namespace {

void Keep(std::vector<std::unique_ptr<IAction>>* records, std::unique_ptr<IAction> action) {
  if (records) records->push_back(std::move(action));
}

void CompleteColumn(TableModel& table, GameHeap& gh, int& steps, std::vector<std::unique_ptr<IAction>>* records) {
  if (!gh.CheakCanComplete()) return;
  if (auto done = ActionComplete::Perform(table, gh, steps)) {
    // Reset only after Perform has received the count, which includes the current move. A refused
    // completion leaves it unchanged.
    steps = 0;
    Keep(records, std::move(done));
  }
}

}  // namespace

bool PlayOnTable(TableModel& table, const solver::Move& move, int& steps,
                 std::vector<std::unique_ptr<IAction>>* records) {
  if (move.kind == solver::Move::Kind::Deal) {
    auto deal = ActionStandby::Perform(table);
    if (!deal) return false;
    ++steps;
    Keep(records, std::move(deal));
    // A deal can complete a run in more than one column. The first completion resets steps, so a
    // later one in the same deal is performed with 0.
    for (GameHeap& gh : table.GHS()) CompleteColumn(table, gh, steps, records);
    return true;
  }
  GameHeap* from = table.ColumnAt(move.from);
  GameHeap* to = table.ColumnAt(move.to);
  if (!from || !to || move.count < 1 || move.count > from->CanMoveCount()) return false;
  // The run is counted from the end: moving 3 of 10 cards starts at index 7.
  Card* first = from->Item(from->Count() - move.count);
  auto play = first ? ActionPlay::Perform(table, *first, *to) : nullptr;
  if (!play) return false;
  // Counted only once the move was accepted, so a refused one leaves steps as it was.
  ++steps;
  Keep(records, std::move(play));
  // Only the receiving column gained cards, so it alone is checked.
  CompleteColumn(table, *to, steps, records);
  return true;
}
