/*
 * Lets a test steer the table by writing public fields and check it by reading them back. Table
 * data, card styles and the layout answer from such fields, while the bars and outcomes append one
 * line of text per call, so the order of calls can be compared as a list. Sprites carry their
 * request in their name. Layout listeners are kept until the test calls Change, which runs them on
 * the spot.
 */
#pragma once
// In-memory stand-ins for the parts of the game the table calls, recording what they are told.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/card_style_settings.h"
#include "data/game_statistics.h"
#include "data/table_data.h"
#include "engine/texture.h"
#include "layout/adaptive_layout.h"
#include "platform/game_analytics.h"
#include "res/card_sprites.h"
#include "ui/bottom_bar.h"
#include "ui/top_bar.h"

namespace fakes {

class MemoryTableData final : public TableData {
 public:
  int SettingDifficulty() const override { return settingDifficulty; }
  int GameDifficult() const override { return gameDifficult; }
  void SetGameDifficult(int d) override { gameDifficult = d; }
  int RealPlayCount() const override { return realPlayCount; }
  void SetRealPlayCount(int c) override { realPlayCount = c; }
  void SetUsedMagicCount(int c) override { usedMagicCount = c; }
  void SetUsedMagicCount4Desktop(int c) override { usedMagicCount4Desktop = c; }
  void SetIsUndo(bool u) override { isUndo = u; }
  int LaunchCount() const override { return launchCount; }
  std::string UndoInfoStr() const override { return undoInfo; }
  // Copies the order, so the caller's span may end afterwards, and replaces one saved earlier.
  // Before the first save GetInitialBrand answers nullopt, which differs from a saved empty order.
  void SaveInitialBrand(std::span<const int> order) override { initialBrand.emplace(order.begin(), order.end()); }
  std::optional<std::vector<int>> GetInitialBrand() const override { return initialBrand; }

  int settingDifficulty = 0;
  int gameDifficult = 0;
  int realPlayCount = 0;
  int usedMagicCount = 3;
  int usedMagicCount4Desktop = 3;
  bool isUndo = true;
  int launchCount = 2;
  std::string undoInfo;
  std::optional<std::vector<int>> initialBrand;
};

// Both bars write to one list, so a test can check the order of calls across them. The flag passed
// to SetTimeText is not recorded.
class RecordingBars final : public TopBar, public BottomBar {
 public:
  void SetScoreText(int i) override { calls.push_back("score " + std::to_string(i)); }
  void SetTimeText(int t, bool) override { calls.push_back("time " + std::to_string(t)); }
  void SetMoveText(int i) override { calls.push_back("moves " + std::to_string(i)); }
  void UndoButtonDisable(bool b) override { calls.push_back(b ? "undo off" : "undo on"); }
  std::vector<std::string> calls;
};

class RecordingOutcomes final : public GameStatistics, public GameAnalytics {
 public:
  void AddGameLost(int difficulty) override { calls.push_back("lost " + std::to_string(difficulty)); }
  void OnLoseEvent() override { calls.push_back("lose event"); }
  std::vector<std::string> calls;
};

// Pictures named "face <suit> <rank> <style>" and "back <style>".
class NamedSprites final : public CardSprites {
 public:
  eng::SpritePtr FaceSprite(int suit, int number, int style) const override {
    return Named("face " + std::to_string(suit) + " " + std::to_string(number) + " " + std::to_string(style));
  }
  eng::SpritePtr BackSprite(int style) const override { return Named("back " + std::to_string(style)); }

 private:
  // Makes a new sprite on each call, so pictures are to be compared by name and not by pointer.
  // Suit 2, rank 5, style 1 gives "face 2 5 1".
  static eng::SpritePtr Named(std::string name) {
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = std::move(name);
    return sprite;
  }
};

class Styles final : public CardStyleSettings {
 public:
  int SettingCardFront() const override { return front; }
  int SettingCardBack() const override { return back; }
  int front = 1;
  int back = 4;
};

class ManualLayout final : public AdaptiveLayout {
 public:
  int CurrentLayout() const override { return layout; }
  // The priority is kept for inspection and does not affect the calling order. Registering does
  // not call the listener.
  void AddLinser(Listener callback, int priority) override { listeners.emplace_back(priority, std::move(callback)); }
  // The field is set before the listeners run, so one that asks CurrentLayout gets the new id.
  // They run in the order of registration, with a fixed second argument of 1.
  void Change(int id) {
    layout = id;
    for (auto& [priority, listener] : listeners) listener(id, 1.0f);
  }
  int layout = 0;
  std::vector<std::pair<int, Listener>> listeners;
};

}  // namespace fakes
