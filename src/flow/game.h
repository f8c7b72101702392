#pragma once
// The table: one object per game scene, reached through Game::Instance(), that owns the 48 cards,
// the six columns, three stock piles and eight foundation slots (each backed by a scene node it
// creates under the table node), the counters and flags of the game in progress, the deal order
// and the action log. The deal and log operations change the model at once and place nothing
// with animation; the dealing, move and undo states animate the result. The table places its
// piles for each layout, re-lays every card when the layout changes, and plays the score effect
// of a completed run.
#include <memory>
#include <optional>
#include <string>

#include "core/deal_order.h"
#include "core/table_model.h"
#include "data/card_style_settings.h"
#include "data/game_statistics.h"
#include "data/table_data.h"
#include "engine/handle.h"
#include "engine/interface_handle.h"
#include "layout/adaptive_layout.h"
#include "layout/table_geometry.h"
#include "platform/game_analytics.h"
#include "play/action_log.h"
#include "play/action_magic.h"
#include "play/hint_service.h"
#include "play/score_effect.h"
#include "res/card_sprites.h"
#include "res/ui_sprites.h"
#include "ui/bottom_bar.h"
#include "ui/top_bar.h"

namespace eng {
class Node;
class Random;
class TweenManager;
}  // namespace eng

class ColumnLayout;
class TableColumnLayout;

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
  // The card layout of the columns; none: the table's own (TableColumnLayout).
  ColumnLayout* columnLayout = nullptr;
  eng::Random* random = nullptr;
  UISprites* uiSprites = nullptr;
  MagicRefund* magic = nullptr;
  HintService* hints = nullptr;
};

class Game : public eng::Trackable {
 public:
  static constexpr int kStartScore = 500;
  // Layout listener priorities: the piles are placed before the cards take the card size (99),
  // and the table re-lays the cards with the other listeners of the table (100).
  static constexpr int kPlacePilesPriority = 98;
  static constexpr int kLayoutChangePriority = 100;
  // Seconds the score point takes from a slot to the score effect.
  static constexpr float kSendPointTime = 0.25f;

  // Builds the piles and cards as children of `table` (the columns, stock piles and slots, then
  // the front layer "GameFront" holding the cards, then the slots' bursts, the score point and
  // the score effect template above them) and publishes the singleton. The nodes stay owned by
  // the scene; `tweens` must outlive the table.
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
  // The pictures of the shared interface atlas, for the table's own marks.
  const UISprites& Sprites() const { return uiSprites_; }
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
  // Kept as a play time (core/counters.h PlayTime): never below 0 nor above kMaxPlayTime.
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
  // Once, at start-up: registers the pile placement (priority 98), initialises every card (its
  // flip and wobble, its size listener at 99), registers OnLayoutChange (100), loads the stored
  // deal order after the first launch and prepares the score effect pool. A stored order that
  // is not a deal order is logged and refused; the table keeps its own, and a restore will be
  // refused.
  void Init();
  // A new random game at the chosen difficulty; the new deal order is stored.
  void NewRandom();
  // The same deal again, at the difficulty it was played at.
  void Replay();
  // Rebuilds the interrupted game from the stored deal order and log, without animation, keeping
  // its undo flag (only a new deal clears it). The stored game is checked in full on a scratch
  // table first: when the deal order or the log is refused (logged), the live table is left
  // untouched and false is answered, and the caller deals a new game.
  bool DataGame();
  // Clears the table for a new deal: counts an abandoned game as lost, clears the undo flag,
  // empties the log and the counters, empties every pile and parks every card face down above
  // the screen.
  void ResetGame();
  void SetCardsSuit();
  // A fresh random deal order (the engine's random generator, never seeded by the game), or the
  // order given to SetNextDealOrder, once.
  void SetBrandForRandom();
  // The next new random game deals `order` instead of a shuffled one (scripted play).
  void SetNextDealOrder(const DealOrder& order) { nextDealOrder_ = order; }
  const DealOrder& InitialBrand() const { return initialBrand_; }
  // Lays the deal order out on the piles.
  void SetCardsToHeapForInit();
  // SetCardsToHeapForInit, then Redo of every record in log order; answers false (logged) at
  // the first record that does not fit, which DataGame rules out beforehand.
  bool SetCardsToHeapForData();

  // --- the action log ---
  const ActionLog& Actions() const { return actions_; }
  // Appends a record; the undo button comes alive with the first one. A new action (not
  // `redone`) leaves nothing to redo.
  void AddAction(std::unique_ptr<IAction> action, bool redone = false);
  // --- redo: the records undo took back, the last undone last, in their text form ---
  bool CanRedo() const { return !redo_.empty(); }
  void KeepForRedo(std::string record) { redo_.push_back(std::move(record)); }
  void ClearRedo() { redo_.clear(); }
  // The next record to redo, taken off; none when nothing is left (or it cannot be read).
  std::unique_ptr<IAction> TakeRedo();
  // The kind of the record TakeRedo would give.
  std::optional<ActionType> NextRedoType() const;
  // Takes the last record off the log (none when empty); the undo button greys when the log
  // runs empty.
  std::unique_ptr<IAction> GetLastAction();
  std::string GetUndoInfoStr() const { return ::GetUndoInfoStr(actions_); }
  // An undone magic use gives its wand back (through the magic service).
  void GiveBackMagic() { magic_->GiveBackMagic(); }
  // The magic service, for a controller made after the table; none: the null default.
  void SetMagicRefund(MagicRefund* magic) { magic_ = magic ? magic : &nullMagic_; }

  // --- layout ---
  // The hints a layout change stops, for a hint subsystem made after the table; none: the null
  // default.
  void SetHints(HintService* hints) { hints_ = hints ? hints : &nullHints_; }
  // Sizes every pile to the card size and puts it where `geometry` says, in the table's space.
  void PlacePiles(const TableGeometry& geometry);
  // The layout changed (after the cards took their new size): a running hint stops, every
  // running card move ends at once (its callback runs), undealt stock piles and the slots are snapped to their spots, and
  // every column closes its shown group in portrait, recolours and puts its cards in place
  // without animation, showing every picture.
  void OnLayoutChange(int layout, float scale);
  // The layout scale of the last layout change (1 before the first).
  float LayoutScale() const { return layoutScale_; }

  // --- score effects ---
  // Flies the score point from the world position `from` to the score effect's place in 0.25 s,
  // then plays effect `index` there.
  void SendPoint(int index, eng::Vec3 from);
  // Plays effect `index` on an idle effect of the pool, or on a new clone of the template.
  void PlayScoreEffects(int index);
  // The idle score effects; none before Init.
  const ScoreEffectPool* ScoreEffects() const { return scoreEffects_.get(); }
  // The flying score point's node (hidden while it does not fly).
  eng::Node* ScorePoint() const { return trail_.Get(); }

 private:
  void BuildNodes(eng::Node& table);
  void BuildEffects(eng::Node& table);
  // Empties the log and the counters, empties every pile and parks every card face down above
  // the screen; nothing stored is changed.
  void ClearGame();
  void ParkCards();
  eng::Vec2 ScreenSize() const;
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
  NullUISprites nullUISprites_;
  NullMagicRefund nullMagic_;
  NullHintService nullHints_;

  TableData& data_;
  CardStyleSettings& styles_;
  CardSprites& sprites_;
  GameStatistics& statistics_;
  GameAnalytics& analytics_;
  // The bars are components of their nodes, which may go first.
  eng::InterfaceHandle<TopBar> topBar_;
  eng::InterfaceHandle<BottomBar> bottomBar_;
  AdaptiveLayout& layout_;
  UISprites& uiSprites_;
  MagicRefund* magic_;
  HintService* hints_;
  eng::Random& random_;
  eng::TweenManager& tweens_;

  TableModel table_;
  eng::Handle<eng::Node> tableNode_;
  eng::Handle<eng::Node> gameFront_;
  std::unique_ptr<TableColumnLayout> ownColumnLayout_;
  ColumnLayout* columnLayout_ = nullptr;

  ScoreEffectSettings scoreEffectSettings_ = DefaultScoreEffectSettings();
  eng::Handle<ScoreEffect> scoreEffect_;
  std::shared_ptr<ScoreEffectPool> scoreEffects_;
  eng::Handle<eng::Node> trail_;
  float layoutScale_ = 1;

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
  std::optional<DealOrder> nextDealOrder_;
  ActionLog actions_;
  std::vector<std::string> redo_;
};
