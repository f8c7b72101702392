#pragma once
// The move of a run onto a column, shared by the drop and the tap-to-move states: counters,
// sound, model, action log, turn-up and the animation of the columns involved.
#include <functional>

class Card;
class Game;
class GameHeap;
class MoveSounds;

// Moves `card` and the cards above it from its column onto `toH` (which must accept it) and
// records the move. `shown` is the column that showed a shown group when the move began (read
// before anything changed), or none. `arrived` runs once the cards of `toH` have reached their
// places and its unmovable cards are greyed. Answers false, changing nothing, when `card` is
// not in another column's movable run or `toH` does not accept it.
bool PlayCardMove(Game& game, Card& card, GameHeap& toH, GameHeap* shown, MoveSounds& sounds,
                  std::function<void()> arrived);

// Closes the shown group of `shown`, recolours it and animates its cards to their places, then
// calls `arrived` (may be empty).
void CloseShownGroup(GameHeap& shown, std::function<void()> arrived);
