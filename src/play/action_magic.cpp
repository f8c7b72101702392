/*
 * Takes buried cards out of their columns and puts them on others, several moves to one record.
 * Apply and Revert handle one card each. An entry's indices hold only on the table its earlier
 * entries left, so moves run forward and are taken back from the end. When one does not fit, the
 * finished ones are reversed, so a failed Perform, Redo or UndoModel leaves the cards in their
 * former places.
 */
#include "play/action_magic.h"

#include <iterator>

#include <fmt/format.h>

#include "core/call_after.h"
#include "core/table_model.h"
#include "engine/log.h"
#include "flow/game.h"

namespace {

using Info = ActionMagic::magicInfo;

// Moves the card named by `info` in the model; false, changing nothing, when it names no buried
// card of a column other than the target.
bool Apply(TableModel& table, const Info& info) {
  GameHeap* from = table.ColumnAt(info.fHeapId);
  GameHeap* to = table.ColumnAt(info.tHeapId);
  if (!from || !to || from == to) return false;
  Card* c = from->GetCard(info.fPos);
  if (!c || from->IsCanMove(*c)) return false;
  c->SetFront(true);
  const std::vector<Card*> cards = c->ToCards();
  from->RemoveByMagic(*c);
  to->Push(cards);
  return true;
}

// Puts the last card of the target back where `info` says it came from; false, changing
// nothing, when it cannot go there.
bool Revert(TableModel& table, const Info& info) {
  // The names keep the record's direction: here the card travels from `to` back to `from`.
  GameHeap* from = table.ColumnAt(info.fHeapId);
  GameHeap* to = table.ColumnAt(info.tHeapId);
  if (!from || !to || from == to || !from->CanInsert(info.fPos)) return false;
  Card* c = to->Top();
  if (!c || !to->IsCanMove(*c)) return false;
  to->Remove(*c);
  // Insert's answer decides whether the card goes back face down.
  if (from->Insert(info.fPos, *c)) {
    c->SetFront(false);
    c->FilpAni(false);
  }
  return true;
}

}  // namespace

void NullMagicRefund::GiveBackMagic() {
  eng::LogOnce(eng::LogLevel::Debug, "play.no-magic-refund", "magic wand: no wand counter yet; an undone use gives nothing back");
}

std::unique_ptr<ActionMagic> ActionMagic::Perform(TableModel& table, std::span<const Move> moves) {
  std::vector<Info> infos;
  for (const Move& move : moves) {
    GameHeap* from = move.card ? move.card->gh() : nullptr;
    // The position is -1 when the card has no column or is not buried. It is taken after the
    // earlier moves were applied, which may have shifted it.
    const Info info{from && !from->IsCanMove(*move.card) ? from->GetIndex(*move.card) : -1,
                    table.GetGameHeapIndex(from), table.GetGameHeapIndex(move.to)};
    if (!Apply(table, info)) {
      for (auto it = infos.rbegin(); it != infos.rend(); ++it) Revert(table, *it);
      return nullptr;
    }
    infos.push_back(info);
  }
  if (infos.empty()) return nullptr;
  return std::make_unique<ActionMagic>(std::move(infos));
}

bool ActionMagic::Redo(TableModel& table) const {
  if (infos_.empty()) return false;
  for (size_t i = 0; i < infos_.size(); ++i) {
    // On a failure at entry 2, the loop below reverts entry 1 and then entry 0.
    if (Apply(table, infos_[i])) continue;
    while (i-- > 0) Revert(table, infos_[i]);
    return false;
  }
  return true;
}

bool ActionMagic::UndoModel(TableModel& table) const {
  for (size_t i = infos_.size(); i-- > 0;) {
    if (Revert(table, infos_[i])) continue;
    // Entries after the failed one are already reverted and are applied again in forward order: of
    // three entries with a failure at 1, only entry 2 is redone.
    for (++i; i < infos_.size(); ++i) Apply(table, infos_[i]);
    return false;
  }
  return true;
}

void ActionMagic::Undo(Game& game, std::function<void()> callback) {
  TableModel& table = game.Table();
  ClearShownGroup(table);
  if (!UndoModel(table)) {
    eng::LogError("undo: the magic use \"" + ToData() + "\" does not fit the table");
    if (callback) callback();
    return;
  }
  game.GiveBackMagic();
  for (const Info& info : infos_) table.ColumnAt(info.tHeapId)->SetCanMoveColor();
  for (GameHeap& gh : table.GHS()) {
    gh.ResetCardPos({}, true);
    gh.SetUnMoveColor();
  }
  // Waits slightly longer than a card's move time, so the callback comes after the columns have
  // settled.
  CallAfter(Card::moveTime + 0.1f, std::move(callback), {eng::Handle<eng::Trackable>(&table.GHS()[0])});
}

std::string ActionMagic::ToData() const {
  std::string text = fmt::format("{}-", static_cast<int>(Type()));
  for (size_t i = 0; i < infos_.size(); ++i) {
    if (i > 0) text += ' ';
    // Doubled braces are fmt's escape for single ones, giving for example
    // 2-{"fPos":3,"fHeapId":1,"tHeapId":4}. Keep spaces out of the object, because the reader
    // splits entries at them.
    fmt::format_to(std::back_inserter(text), R"({{"fPos":{},"fHeapId":{},"tHeapId":{}}})", infos_[i].fPos,
                   infos_[i].fHeapId, infos_[i].tHeapId);
  }
  return text;
}
