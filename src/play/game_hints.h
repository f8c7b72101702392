#pragma once
// The hints on the table: the list of useful moves rebuilt on every return to the waiting state,
// the hint command (ghost cards sliding from each move's source to its target one after another,
// with the caption "hint k of n"; the stock glowing when no move is left; the no-move panel when
// the stock is empty too), the automatic hint (after 15 seconds untouched, the runs of the moves
// glow in turn until the player touches anything) and the empty-column caption. One per game
// scene; every callback it starts is tied to it and to the nodes it animates.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/card_style_settings.h"
#include "engine/handle.h"
#include "engine/task.h"
#include "engine/tween.h"
#include "play/hint_card.h"
#include "play/hint_list.h"
#include "play/hint_service.h"
#include "res/card_sprites.h"

namespace eng {
class CanvasGroup;
class Text;
}  // namespace eng

class Game;

// What the hints reach besides the table. Each object must outlive the hints; a missing hook
// is skipped (a missing question answers: automatic hints on, no panel open).
struct GameHintsServices {
  const CardSprites* sprites = nullptr;
  const CardStyleSettings* styles = nullptr;
  eng::TaskRunner* tasks = nullptr;
  // The ghost card (a picture with a glow child "Light").
  std::shared_ptr<const eng::Template> hintCardPfb;
  // The caption: a node whose group fades it and whose Text (on it or beneath) says it. None:
  // no caption.
  eng::Node* caption = nullptr;
  std::function<bool()> autoHintOn;
  std::function<bool()> panelOpen;
  // No move and no stock: counts the offer and opens the no-move panel.
  std::function<void()> noMoveLeft;
  // The ad policy's chance at every hint request.
  std::function<void()> hintAd;
  // A language text by key; none: the key itself.
  std::function<std::string(std::string_view key)> text;
};

class GameHints final : public HintService, public eng::Trackable {
 public:
  static constexpr std::string_view hintStr = "提示文字";
  static constexpr std::string_view NullStr = "空列提示";
  // Seconds untouched before the automatic hint starts.
  static constexpr float kAutoHintAfter = 15;
  // The timer's value once the automatic hint has started, so that it starts once per rest.
  static constexpr float kAutoHintFired = 99;
  // Glows of the stock on a hint with no move.
  static constexpr int kStockBlinks = 4;
  // Seconds the empty-column caption stays, and the rest a stop leaves it.
  static constexpr float kNullHintTime = 2;
  static constexpr float kNullHintCut = 0.1f;
  // Seconds a ghost slide takes; set once by the game controller from its settings.
  static inline float hintCardMoveTime = 0.5f;

  // `game` and `tweens` must outlive the hints.
  GameHints(Game& game, eng::TweenManager& tweens, GameHintsServices services);
  ~GameHints() override;

  // Rebuilds the list; when a column has become empty since the last rebuild, the empty-column
  // caption shows.
  void UpdateHints() override;
  void Hint() override;
  void StopHint() override;
  void AutoHintOnUpdate(float dt) override;
  std::optional<float> SecondsToAutoHint() const override;

  // Shows manual hint `index` (caption and ghost slide) and chains to the next; past the last
  // the caption clears and the sequence ends.
  void HintAction(int index);
  // Glows the run of hint `index` (wrapping round) and chains to the next, until stopped.
  void AutoHint(int index);
  void ResetAutoHint() { autoHintTimer_ = 0; }
  // The empty-column caption for two seconds (a stop cuts it to a tenth of a second).
  void NullGHHint();

  const HintList& hints() const { return list_; }
  const std::vector<::HintAction>& hintActions() const { return list_.hintActions(); }
  bool hinting() const { return hinting_; }
  float autoHintTimer() const { return autoHintTimer_; }
  float NullHintTimer() const { return nullHintTimer_; }
  // The hint the manual sequence or the automatic cycle is showing; -1 when none.
  int shownIndex() const { return shownIndex_; }
  const HintCardPool& pool() const { return pool_; }
  // The caption's text and alpha as shown now.
  std::string CaptionText() const;
  float CaptionAlpha() const;

 private:
  // Ghost run of `hint` sliding to its target, then `callBack`.
  void Action(const ::HintAction& hint, std::function<void()> callBack);
  // Ghost run of `hint` glowing, then `callBack`.
  void Blink(const ::HintAction& hint, std::function<void()> callBack);
  void ShowCaption(const std::string& text);
  void HideCaption();
  std::string Text(std::string_view key) const;
  eng::Task NullHint2Empty();
  bool Playable() const;
  // The automatic hint's timer counts now (the setting is on, play goes on, no panel is open).
  bool AutoHintCounts() const;
  // Wraps `f` so that it does nothing once the hints are gone.
  template <typename F>
  std::function<void()> Guarded(F f) {
    return [self = eng::Handle<GameHints>(this), f = std::move(f)]() mutable {
      if (self.Get()) f();
    };
  }

  Game& game_;
  eng::TweenManager& tweens_;
  GameHintsServices services_;
  NullCardSprites nullSprites_;
  NullCardStyleSettings nullStyles_;
  HintList list_;
  HintCardPool pool_;
  eng::Handle<eng::CanvasGroup> textCg_;
  eng::Handle<eng::Text> hintText_;
  bool hinting_ = false;
  float autoHintTimer_ = 0;
  // Set by a stop: the next counted frame adds nothing.
  bool countRestarted_ = false;
  float nullHintTimer_ = 0;
  eng::TaskId nullHintCoroutine_ = 0;
  int shownIndex_ = -1;
  size_t emptyColumns_ = 0;
};
