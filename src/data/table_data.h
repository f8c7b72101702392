#pragma once
// The stored values the table reads and writes around a deal: difficulty, play counters, the undo
// flag, the stored deal order and action log. The preference façade implements it; the null
// default answers every key's default and forgets what is written.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TableData {
 public:
  virtual ~TableData() = default;
  // Difficulty for the next new game (0 one suit, 1 two suits, 2 four suits).
  virtual int SettingDifficulty() const = 0;
  // Difficulty of the game on the table.
  virtual int GameDifficult() const = 0;
  virtual void SetGameDifficult(int difficulty) = 0;
  virtual int RealPlayCount() const = 0;
  virtual void SetRealPlayCount(int count) = 0;
  virtual void SetUsedMagicCount(int count) = 0;
  virtual void SetUsedMagicCount4Desktop(int count) = 0;
  virtual void SetIsUndo(bool used) = 0;
  virtual int LaunchCount() const = 0;
  // The stored action log text; empty when none.
  virtual std::string UndoInfoStr() const = 0;
  virtual void SaveInitialBrand(std::span<const int> order) = 0;
  // The stored deal order, one element per stored number; nullopt when none is stored or the
  // stored text does not parse. The table checks that it is a deal order before using it.
  virtual std::optional<std::vector<int>> GetInitialBrand() const = 0;
  // The deal number of the stored deal order; none for an order that did not come from a number.
  // A store without the key keeps nothing and answers none.
  virtual void SaveDealNumber(std::optional<uint32_t>) {}
  virtual std::optional<uint32_t> GetDealNumber() const { return std::nullopt; }
};

// The defaults of every key; stands in when no store is wired, and is a base for test doubles.
class NullTableData : public TableData {
 public:
  int SettingDifficulty() const override { return 0; }
  int GameDifficult() const override { return 0; }
  void SetGameDifficult(int) override {}
  int RealPlayCount() const override { return 0; }
  void SetRealPlayCount(int) override {}
  void SetUsedMagicCount(int) override {}
  void SetUsedMagicCount4Desktop(int) override {}
  void SetIsUndo(bool) override {}
  int LaunchCount() const override { return 0; }
  std::string UndoInfoStr() const override { return {}; }
  void SaveInitialBrand(std::span<const int>) override {}
  std::optional<std::vector<int>> GetInitialBrand() const override { return std::nullopt; }
};
