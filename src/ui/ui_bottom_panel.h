#pragma once
// The bottom bar: the five command buttons (settings, theme, new game, hint, undo) on a strip at
// the bottom edge. During play it slides out of the way five seconds after it was last shown or
// pressed, leaving the edge to the banner ad, and slides back when asked (a tap on the table);
// it mirrors its buttons in left-hand mode, pulses the new-game button between games, and
// pulses the undo button when asked.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "layout/adaptive_layout.h"
#include "ui/bottom_bar.h"

namespace eng {
class Archive;
class CanvasGroup;
}  // namespace eng

// What the bar reaches on the game side. A missing hook is skipped; a missing question answers
// false.
struct BottomBarHooks {
  // A game is on the table and not yet won; the table accepts input.
  std::function<bool()> playing;
  std::function<bool()> canPlay;
  // Stops a hint on the table; asks for a hint; takes back the last action.
  std::function<void()> stopHint;
  std::function<void()> hint;
  std::function<void()> undo;
  // The left-hand setting.
  std::function<bool()> leftHandMode;
  // Lets the banner ad show (true, the bar has gone) or hides it (false, the bar comes back).
  std::function<void(bool show)> showBanner;
};

// Where the bottom bar lies for a layout on a screen of `screen` pixels: a strip of `height`
// along the bottom edge, `width` wide and centred (the whole width in portrait, the columns'
// width in landscape), the buttons' centres `cellWidth` apart.
struct BottomBarGeometry {
  float width = 0;
  float height = 0;
  float cellWidth = 0;
};
BottomBarGeometry ComputeBottomBarGeometry(int layout, eng::Vec2 screen);


class UIBottomPanel : public eng::Behaviour, public BottomBar {
 public:
  static constexpr std::string_view settingButton = "setting";
  static constexpr std::string_view themeButton = "theme";
  static constexpr std::string_view newgameButton = "newgame";
  static constexpr std::string_view hintButton = "hint";
  static constexpr std::string_view undoButton = "undo";
  // The buttons' object names in authored order: the new-game button third, the undo button
  // fifth. Their pictures, captions and look are the template's.
  static constexpr std::array<std::string_view, 5> kButtons = {settingButton, themeButton, newgameButton, hintButton,
                                                               undoButton};
  // The template of the bar in the "panelres" archive.
  static constexpr std::string_view kTemplate = "UIBottomPanel";
  // Seconds of play before the bar hides itself; seconds of one slide.
  static constexpr float kHideAfter = 5.0f;
  static constexpr float kSlideTime = 0.3f;
  // Group alpha of a greyed button.
  static constexpr float kGreyAlpha = 0.4f;

  // Builds the bar from its template (a holder at the bottom edge, the sliding bar
  // "UIBottomPanel" in it, the row "Buttons" of the five buttons) as the last child of `parent`,
  // which spans the screen; `bind` (may be empty) binds the template's texts. Sizes it to its
  // band for `layout`'s current layout now and on every layout change (priority 100), applies
  // the left-hand setting, starts the new-game pulse and answers the component. A missing
  // template, or one without the five buttons, is logged and builds no bar (null). `tweens` and
  // `layout` must outlive the bar's node (or stay safe to call after it). Build the bars before
  // the panel manager's layers under the same parent, so that panels draw above them.
  static UIBottomPanel* Create(eng::Node& parent, const eng::Template* pfb, AdaptiveLayout& layout,
                               eng::TweenManager& tweens, BottomBarHooks hooks,
                               const std::function<void(eng::Node&)>& bind = {});

  // The component alone, as Create attaches it; a bar is built through Create.
  UIBottomPanel(eng::TweenManager& tweens, BottomBarHooks hooks);

  // A click of a button of the bar, by its object name: stops any hint and the undo pulse,
  // restarts the hide countdown, then opens the settings, theme or new-game panel through the
  // panel manager (new game: not while a game is on but the table takes no input), asks for a
  // hint or takes back the last action. Any other name is logged.
  void OnButtonClick(std::string_view buttonName);

  void HintButtonDisable(bool b) override;
  void UndoButtonDisable(bool b) override;
  // Restarts the undo pulse from the beginning when `b` and it is not running; stops it at its
  // start (normal size) when not `b` and it is.
  void ShowUndoAni(bool b) override;
  // Left-hand mode on: the buttons in reverse authored order; off: in authored order.
  void ChangeLeftHandMode() override;
  // Slides to shown (`b`) or hidden. Showing hides the banner at once; hiding lets it show once
  // the bar is gone. A slide under way turns round from where it is.
  void Show(bool b) override;
  // Toggles.
  void Show() { Show(!isShow_); }
  // While held (the pointer rests by the bottom edge), the bar shows and does not count down;
  // let go, its countdown starts afresh.
  void HoldShown(bool held);
  bool held() const { return held_; }

  // The hide countdown, the new-game pulse and the slide, once per frame.
  void Update(float dt) override;

  // Sizes the bar and its buttons for `layoutId` on the parent's current size; the slide keeps
  // its place (a hidden bar stays just below the edge).
  void ApplyLayout(int layoutId);

  // The bar is shown or sliding to shown.
  bool isShow() const { return isShow_; }
  bool sliding() const { return sliding_; }
  // Slide position in seconds, 0 hidden to kSlideTime shown; seconds left before the bar hides.
  float aniTimer() const { return aniTimer_; }
  float timer() const { return timer_; }
  // The bar's height, by which it slides.
  float top() const { return top_; }
  // The button containers in authored order.
  const std::vector<eng::Handle<eng::Node>>& buttomTransforms() const { return buttomTransforms_; }
  const eng::Tween* tweenerNewgame() const { return tweenerNewgame_.get(); }
  const eng::Tween* tweenerUndo() const { return tweenerUndo_.get(); }

 private:
  // Finds the buttons beneath the bar and routes their clicks, reads the height, builds the
  // pulses (creation step of the bar).
  void Bind(eng::Node& row);
  void StepAutoHide(float dt);
  void StepNewGamePulse();
  void StepSlide(float dt);
  void FinishSlide();
  void PlaceAtSlide();
  // Gives the row's children the cells of the row in sibling order.
  void PlaceButtons();
  eng::TweenPtr MakePulse(eng::Node* target);
  static void Rewind(eng::Tween& pulse);
  bool Playing() const { return hooks_.playing && hooks_.playing(); }
  bool CanPlay() const { return hooks_.canPlay && hooks_.canPlay(); }
  static bool WindowDisplayed();

  eng::TweenManager& tweens_;
  BottomBarHooks hooks_;
  BottomBarGeometry geometry_;
  eng::Handle<eng::CanvasGroup> cg_, cg_hint_, cg_undo_;
  eng::Handle<eng::Node> row_;
  std::vector<eng::Handle<eng::Node>> buttomTransforms_;
  eng::TweenPtr tweenerNewgame_, tweenerUndo_;
  float top_ = 0;
  float timer_ = kHideAfter;
  bool held_ = false;
  bool isShow_ = true;
  bool sliding_ = false;
  float aniTimer_ = kSlideTime;
};
