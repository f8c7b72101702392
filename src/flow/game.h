#pragma once
// The table: one object per game scene, reached through Game::Instance(), that owns the 48 cards,
// the six columns, three stock piles and eight foundation slots (each backed by a scene node it
// creates under the table node), the counters and flags of the game in progress, the deal order
// and the action log. Every operation here changes the model at once and places nothing with
// animation; the dealing, move and undo states animate the result.
#include <memory>
#include <string>

#include "core/deal_order.h"
#include "core/table_model.h"
#include "data/card_style_settings.h"
#include "data/game_statistics.h"
#include "data/table_data.h"
#include "layout/adaptive_layout.h"
#include "platform/game_analytics.h"
#include "play/action_log.h"
#include "res/card_sprites.h"
#include "ui/bottom_bar.h"
#include "ui/top_bar.h"

namespace eng {
class Node;
class Random;
class TweenManager;
}  // namespace eng

class ColumnLayout;

// The parts of the game the table calls. Each must outlive the table; a missing one is replaced
// by its null default, and a missing random generator by the engine's global one.
struct TableServices {
  TableData* data = nullptr;
  CardStyleSettings* styles = nullptr;
  CardSprites* sprites = nullptr;
  GameStatistics* statistics = nullptr;
  GameAnalytics* analytics = nullptr;
  TopBar* topBar = nullptr;
  BottomBar* bottomBar = nullptr;
  AdaptiveLayout* layout = nullptr;
  ColumnLayout* columnLayout = nullptr;
  eng::Random* random = nullptr;
};

class Game {
 public:
  static constexpr int kStartScore = 500;

  // Builds the piles and cards as children of `table` (the columns, stock piles and slots, then
  // the front layer "GameFront" holding the cards) and publishes the singleton. The nodes stay
  // owned by the scene; `tweens` must outlive the table.
  Game(eng::Node& table, eng::TweenManager& tweens, TableServices services = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The table of the running scene, or none.
  static Game* Instance();

  // --- piles and cards ---
  TableModel& Table() { return table_; }
  const TableModel& Table() const { return table_; }
  std::array<Card, TableModel::kCardCount>& AllCards() { return table_.AllCards(); }
  std::array<GameHeap, TableModel::kColumnCount>& GHS() { return table_.GHS(); }
  std::array<StandbyHeap, TableModel::kStockCount>& SHS() { return table_.SHS(); }
  std::array<CompleteHeap, TableModel::kSlotCount>& CHS() { return table_.CHS(); }
  // The layer above all piles where moving and dragged cards are drawn; none once the scene
  // has destroyed it.
  eng::Node* GameFront() const { return gameFront_.Get(); }
  // The size of foundation slot 0, which every card has.
  eng::Vec2 CardSize() const { return table_.CHS()[0].Size(); }
  CompleteHeap* GetCompleteHeap() { return table_.GetCompleteHeap(); }
  StandbyHeap* GetStandbyHeap() { return table_.GetStandbyHeap(); }
  int GetGameHeapIndex(const GameHeap* gh) const { return table_.GetGameHeapIndex(gh); }
  int GetStandbyHeapIndex(const StandbyHeap* sh) const { return table_.GetStandbyHeapIndex(sh); }
  int GetCompleteIndex(const CompleteHeap* ch) const { return table_.GetCompleteIndex(ch); }
  GameHeap* GetUnMoveShow() { return table_.GetUnMoveShow(); }

  // --- counters and flags; the three setters show the value in the top bar ---
  int Scores() const { return scores_; }
  void SetScores(int value);
  // Elapsed play time in whole seconds, truncated toward zero.
  int Times() const { return static_cast<int>(times_); }
  float TimesSet() const { return times_; }
  void SetTimesSet(float seconds);
  int Moves() const { return moves_; }
  void SetMoves(int value);
  // Moves since the last completed run.
  int steps() const { return steps_; }
  void set_steps(int value) { steps_ = value; }
  int undoCount() const { return undoCount_; }
  void set_undoCount(int value) { undoCount_ = value; }
  int hintCount() const { return hintCount_; }
  void set_hintCount(int value) { hintCount_ = value; }
  // A game is on the table and not yet won.
  bool Playing() const { return playing_; }
  void SetPlaying(bool on) { playing_ = on; }
  // The player may act (true exactly while the waiting state is current).
  bool CanPlay() const { return canPlay_; }
  void SetCanPlay(bool on) { canPlay_ = on; }

  // --- start-up and deals ---
  // Once, at start-up: initialises every card (its flip and wobble, its layout listener) and,
  // after the first launch, loads the stored deal order. A stored order that is not a deal
  // order is logged and refused; the table keeps its own, and a restore will be refused.
  void Init();
  // A new random game at the chosen difficulty; the new deal order is stored.
  void NewRandom();
  // The same deal again, at the difficulty it was played at.
  void Replay();
  // Rebuilds the interrupted game from the stored deal order and log, without animation. The
  // stored game is checked in full on a scratch table first: when the deal order or the log is
  // refused (logged), the live table is left untouched and false is answered, and the caller
  // deals a new game.
  bool DataGame();
  // Clears the table for a new deal: counts an abandoned game as lost, empties the log and the
  // counters, empties every pile and parks every card face down above the screen.
  void ResetGame();
  void SetCardsSuit();
  // A fresh random deal order (the engine's random generator, never seeded by the game).
  void SetBrandForRandom();
  const DealOrder& InitialBrand() const { return initialBrand_; }
  // Lays the deal order out on the piles.
  void SetCardsToHeapForInit();
  // SetCardsToHeapForInit, then Redo of every record in log order; answers false (logged) at
  // the first record that does not fit, which DataGame rules out beforehand.
  bool SetCardsToHeapForData();

  // --- the action log ---
  const ActionLog& Actions() const { return actions_; }
  // Appends a record; the undo button comes alive with the first one.
  void AddAction(std::unique_ptr<IAction> action);
  // Takes the last record off the log (none when empty); the undo button greys when the log
  // runs empty.
  std::unique_ptr<IAction> GetLastAction();
  std::string GetUndoInfoStr() const { return ::GetUndoInfoStr(actions_); }

 private:
  void BuildNodes(eng::Node& table);
  void ParkCards();
  // Whether the stored log replays on the stored deal order; logs why not.
  bool StoredGameFits(const ActionLog& actions) const;

  NullTableData nullData_;
  NullCardStyleSettings nullStyles_;
  NullCardSprites nullSprites_;
  NullGameStatistics nullStatistics_;
  NullGameAnalytics nullAnalytics_;
  NullTopBar nullTopBar_;
  NullBottomBar nullBottomBar_;
  NullAdaptiveLayout nullLayout_;

  TableData& data_;
  CardStyleSettings& styles_;
  CardSprites& sprites_;
  GameStatistics& statistics_;
  GameAnalytics& analytics_;
  TopBar& topBar_;
  BottomBar& bottomBar_;
  AdaptiveLayout& layout_;
  ColumnLayout* columnLayout_;
  eng::Random& random_;
  eng::TweenManager& tweens_;

  TableModel table_;
  eng::Handle<eng::Node> gameFront_;

  int scores_ = kStartScore;
  float times_ = 0;
  int moves_ = 0;
  int steps_ = 0;
  int undoCount_ = 0;
  int hintCount_ = 0;
  bool playing_ = false;
  bool canPlay_ = false;
  DealOrder initialBrand_ = IdentityDealOrder();
  // The deal order came from the store (or a new deal), so a stored log can be replayed on it.
  bool brandKnown_ = false;
  ActionLog actions_;
};
