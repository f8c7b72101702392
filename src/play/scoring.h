#pragma once
// The score rules that do not depend on the table: the completion bonus by the moves it took,
// the points of a turned-up card and the time bonus of a won game.

// Points for a move or a completion that turns a face-down card up.
inline constexpr int kTurnUpScore = 10;

struct CompletionBonus {
  int bonus;        // points added to the score
  int effectIndex;  // which score effect celebrates it: 0 small, 1 larger, 2 the largest
};

// The bonus of a run completed `steps` moves after the previous completion (this move
// included): up to 3 moves 5000, 4 or 5 moves 2500, 6 or more 1000.
constexpr CompletionBonus CompletionBonusFor(int steps) {
  if (steps <= 3) return {5000, 2};
  if (steps <= 5) return {2500, 1};
  return {1000, 0};
}

// The bonus of a game won after `times` seconds: 1 000 000 divided by the whole seconds
// (truncated toward zero), nothing when that is 0. A time that is not a positive number
// earns nothing.
int TimeBonus(float times);
