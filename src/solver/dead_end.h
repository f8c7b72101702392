#pragma once
// A cheap proof that a table after the last stock deal can never be won: no line of play from it
// empties a column or completes a run, whatever cards it turns up on the way. It looks at a
// relaxation of the rules, in which a card may move onto any card of the rank above that is
// ever on top somewhere, never mind when; so it may miss a hopeless table but never calls a
// live one hopeless. An empty column lets anything move, so a table with one is never called
// hopeless.
#include "solver/position.h"

namespace solver {

bool Hopeless(const Position& position);

}  // namespace solver
