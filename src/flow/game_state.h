#pragma once
// The ids of the game's states, as the state machine stores them; the controller registers one
// state object under each.
#include <cstdint>

enum class GameState : uint32_t {
  Init = 0,
  InitSendCardState = 1,
  DataSendCardState = 2,
  FirstSendCardState = 3,
  Player = 4,
  PushRound = 5,
  CompeleAni = 6,
  SendStandby = 7,
  GameWin = 8,
  PushAll = 9,
  Magic = 10,
  Undo = 11,
  Shinrk = 12,
  Redo = 13,
};

inline constexpr uint32_t kGameStateCount = 14;

constexpr uint32_t Id(GameState state) { return static_cast<uint32_t>(state); }
