#pragma once
// Between the table's model and the solver: the solver's view of a table, and the solver's
// moves played on a table through the same records the game logs (moves, stock deals and the
// completions that follow them), so that a line the solver answers is checked by the real rules.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/deal_order.h"
#include "core/table_model.h"
#include "play/action.h"
#include "solver/position.h"

// Every card of `table` by value, the columns with their face-down, unmovable and movable parts,
// the undealt stock piles in the order they will be dealt, and the filled slots.
solver::Position PositionOf(const TableModel& table);
// The position of a fresh deal of `order` at `difficulty` (0, 1 or 2 suits index).
solver::Position PositionOfDeal(const DealOrder& order, int difficulty);

// Plays `move` on `table` as the game would, appending every record it makes (the move or the
// deal, then each completion) to `records`; false, leaving the table as it was, when the move is
// not allowed there. `steps` counts the moves since the last completion, as the game's own.
bool PlayOnTable(TableModel& table, const solver::Move& move, int& steps,
                 std::vector<std::unique_ptr<IAction>>* records = nullptr);
