#pragma once
// The game on the table as the store keeps it: what the table hands to DataManager::SaveGame and
// what a restart reads back to rebuild the table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SavedGame {
  // A game is on the table and not yet won; when false nothing but that fact is saved.
  bool playing = false;
  // The table's deal order (48 card ids); empty when the table has none to save.
  std::vector<int> dealOrder;
  // The action log's text form.
  std::string undoInfo;
  int difficulty = 0;
  int steps = 0;
  int moves = 0;
  float time = 0;  // seconds, unrounded
  int score = 500;
  int undoCount = 0;
  int hintCount = 0;
  // The deal number of the deal order; none for an order that came without one.
  std::optional<uint32_t> dealNumber;

  bool operator==(const SavedGame&) const = default;
};
