/*
 * Builds and drives the sliding button bar. Create checks the template, attaches the component and
 * subscribes it to layout changes, then binds, sizes and orders the buttons; Bind has to run
 * before the other two because they use the row and button handles it stores. After that Update
 * advances the hide countdown, the new-game pulse and the slide. Clicks go to the hooks or the
 * panel manager. Slides and layout changes both end in PlaceAtSlide, which turns aniTimer_ into a
 * position.
 */
#include "ui/ui_bottom_panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/wake.h"
#include "engine/log.h"
#include "engine/text.h"
#include "layout/layout_profiles.h"
#include "layout/table_geometry.h"
#include "text/language_text.h"
#include "ui/ui_manager.h"

namespace {

// The card layout leaves these shares of the screen height free below the columns.
constexpr float kBandPortrait = 0.05f;
constexpr float kBandLandscape = 0.13f;
// Below this a button is too small for a finger.
constexpr float kMinBand = 56;
constexpr float kPulseScale = 1.1f;

}  // namespace

BottomBarGeometry ComputeBottomBarGeometry(int layout, eng::Vec2 screen) {
  const bool landscape = IsLandscapeLayout(layout);
  const auto count = static_cast<float>(UIBottomPanel::kButtons.size());
  BottomBarGeometry g;
  // In portrait, 1080 by 1920 gives 0.05 * 1920 = 96 high and cells 1080 / 5 = 216 wide; a height
  // of 1000 would give 50, so the minimum of 56 applies.
  g.height = std::max((landscape ? kBandLandscape : kBandPortrait) * screen.y, kMinBand);
  g.width = screen.x;
  if (landscape) {
    // Under the columns only: the stock piles reach down to the band on one side.
    const TableGeometry table = ComputeTableGeometry(layout, screen);
    // The absolute value keeps the width positive whichever of the two columns lies further left.
    g.width = std::fabs(table.columns[5].x - table.columns[0].x) + table.cardSize.x;
  }
  g.cellWidth = g.width / count;
  return g;
}

UIBottomPanel* UIBottomPanel::Create(eng::Node& parent, const eng::Template* pfb, AdaptiveLayout& layout,
                                     eng::TweenManager& tweens, BottomBarHooks hooks,
                                     const std::function<void(eng::Node&)>& bind) {
  if (!pfb) {
    eng::LogError("UIBottomPanel: no template " + std::string(kTemplate) + "; there is no bottom bar");
    return nullptr;
  }
  eng::Node* holder = eng::Instantiate(*pfb, parent);
  eng::Node* bar = holder->Find("UIBottomPanel");
  eng::Node* row = bar ? bar->Find("Buttons") : nullptr;
  // Checked before the component exists, so a template that fails leaves no layout listener
  // behind; the holder already placed under the parent is destroyed again.
  for (std::string_view name : kButtons)
    if (!row || !row->Find(name) || !row->Find(name)->GetComponent<eng::Button>()) {
      eng::LogError("UIBottomPanel: the template " + pfb->file() + " has no button \"" + std::string(name) +
                    "\" in UIBottomPanel/Buttons; there is no bottom bar");
      holder->Destroy();
      return nullptr;
    }
  if (bind) bind(*holder);
  // Bind caches this group in cg_, so it must be on the bar before Bind runs.
  if (!bar->GetComponent<eng::CanvasGroup>()) bar->AddComponent<eng::CanvasGroup>();
  auto* panel = bar->AddComponent<UIBottomPanel>(tweens, std::move(hooks));
  // The layout listener keeps a handle, so a layout change after the bar's node has gone does
  // nothing.
  const eng::Handle<UIBottomPanel> self(panel);
  layout.AddLinser(
      [self](int id, float) {
        if (UIBottomPanel* p = self.Get()) p->ApplyLayout(id);
      },
      100);
  panel->Bind(*row);
  panel->ApplyLayout(layout.CurrentLayout());
  panel->ChangeLeftHandMode();
  return panel;
}

UIBottomPanel::UIBottomPanel(eng::TweenManager& tweens, BottomBarHooks hooks)
    : tweens_(tweens), hooks_(std::move(hooks)) {}

void UIBottomPanel::Bind(eng::Node& row) {
  cg_ = node().GetComponent<eng::CanvasGroup>();
  row_ = &row;
  const eng::Handle<UIBottomPanel> self(this);
  for (eng::Button* button : eng::FindButtons(node())) {
    button->OnClick().Add([self, name = button->node().name()] {
      if (UIBottomPanel* p = self.Get()) p->OnButtonClick(name);
    });
  }
  buttomTransforms_.clear();
  for (std::string_view name : kButtons) buttomTransforms_.emplace_back(row.Find(name));
  if (eng::Node* hint = row.Find(hintButton)) cg_hint_ = hint->GetComponent<eng::CanvasGroup>();
  if (eng::Node* undo = row.Find(undoButton)) cg_undo_ = undo->GetComponent<eng::CanvasGroup>();
  // Nothing can be undone until a table is dealt or restored, which sets the button from its moves.
  UndoButtonDisable(true);
  top_ = node().size().y;
  // Indices 2 and 4 are the new-game and undo places in kButtons, so reordering that array means
  // changing them too. The new-game pulse is left to StepNewGamePulse, while the undo pulse is
  // paused until ShowUndoAni asks for it.
  tweenerNewgame_ = MakePulse(buttomTransforms_[2].Get());
  tweenerUndo_ = MakePulse(buttomTransforms_[4].Get());
  tweenerUndo_->Pause();
  aniTimer_ = kSlideTime;
  timer_ = kHideAfter;
}

eng::TweenPtr UIBottomPanel::MakePulse(eng::Node* target) {
  eng::TweenPtr pulse = tweens_.Scale(target, {kPulseScale, kPulseScale, kPulseScale}, 0.3f);
  // Endless and not killed automatically, so the same tween can be paused and restarted for the
  // life of the bar.
  pulse->SetEase(eng::Ease::Linear).SetLoops(-1, eng::LoopType::Yoyo).SetAutoKill(false);
  return pulse;
}

void UIBottomPanel::Rewind(eng::Tween& pulse) {
  // The restart puts the scale back to its starting value before the pause; pausing alone would
  // leave the button stuck at some size between normal and 1.1.
  pulse.Restart();
  pulse.Pause();
}

bool UIBottomPanel::WindowDisplayed() {
  const UIManager* ui = UIManager::Instance();
  // Without a panel manager this answers false, so the countdown and the pulse behave as if no
  // panel were open.
  return ui && ui->WhetherWindowDisplay();
}

// --- buttons ---

void UIBottomPanel::OnButtonClick(std::string_view buttonName) {
  if (hooks_.stopHint) hooks_.stopHint();
  ShowUndoAni(false);
  timer_ = kHideAfter;
  const auto open = [](UIPanelType type) {
    if (UIManager* ui = UIManager::Instance()) {
      ui->Open(type);
    } else {
      eng::LogError("UIBottomPanel: there is no panel manager to open panel \"" + std::string(UIPanelTypeName(type)) + "\"");
    }
  };
  if (buttonName == settingButton) {
    open(UIPanelType::settings);
  } else if (buttonName == themeButton) {
    open(UIPanelType::theme);
  } else if (buttonName == newgameButton) {
    // Cards are moving: the game on the table must settle first.
    if (Playing() && !CanPlay()) return;
    open(UIPanelType::newgame);
  } else if (buttonName == hintButton) {
    if (hooks_.hint) hooks_.hint();
  } else if (buttonName == undoButton) {
    if (hooks_.undo) hooks_.undo();
  } else {
    eng::LogError("button name erro :" + std::string(buttonName));
  }
}

void UIBottomPanel::HintButtonDisable(bool b) {
  // Only the alpha changes; OnButtonClick does not consult it.
  if (eng::CanvasGroup* cg = cg_hint_.Get()) cg->set_alpha(b ? kGreyAlpha : 1);
}

void UIBottomPanel::UndoButtonDisable(bool b) {
  if (eng::CanvasGroup* cg = cg_undo_.Get()) cg->set_alpha(b ? kGreyAlpha : 1);
}

void UIBottomPanel::ShowUndoAni(bool b) {
  if (!tweenerUndo_) return;
  if (b && !tweenerUndo_->playing()) {
    tweenerUndo_->Restart();
  } else if (!b && tweenerUndo_->playing()) {
    Rewind(*tweenerUndo_);
  }
}

void UIBottomPanel::ChangeLeftHandMode() {
  const bool leftHand = hooks_.leftHandMode && hooks_.leftHandMode();
  // Moving each button to the front in turn reverses them: setting, theme, newgame, hint, undo
  // ends as undo, hint, newgame, theme, setting. Moving each to the back restores the authored
  // order.
  for (const auto& entry : buttomTransforms_) {
    eng::Node* button = entry.Get();
    if (!button) continue;
    if (leftHand) {
      button->SetAsFirstSibling();
    } else {
      button->SetAsLastSibling();
    }
  }
  // Sibling order alone moves nothing on screen; the cells must be handed out again.
  PlaceButtons();
}

// --- layout ---

void UIBottomPanel::ApplyLayout(int layoutId) {
  eng::Node* holder = node().parent();
  const eng::Node* screen = holder ? holder->parent() : nullptr;
  // Without a holder inside a screen node there is no size to measure, so the previous geometry
  // stays.
  if (!screen) return;
  geometry_ = ComputeBottomBarGeometry(layoutId, screen->size());
  holder->set_size({geometry_.width, geometry_.height});
  holder->set_anchored_position(eng::Vec2{0, 0});
  // The bar slides by its own height, which a new orientation changes.
  top_ = node().size().y;
  PlaceButtons();
  PlaceAtSlide();
}

void UIBottomPanel::PlaceButtons() {
  eng::Node* row = row_.Get();
  if (!row) return;
  const auto count = static_cast<float>(row->ChildCount());
  for (size_t i = 0; i < row->ChildCount(); ++i) {
    eng::Node* cell = row->Child(i);
    const auto at = static_cast<float>(i);
    // Cells are fractions of the row, so they follow its width: child 2 of 5 spans 0.4 to 0.6. The
    // zero size delta makes the button fill its cell exactly.
    cell->set_anchors({at / count, 0}, {(at + 1) / count, 1});
    cell->set_size_delta({0, 0});
    cell->set_anchored_position(eng::Vec2{0, 0});
  }
}

// --- showing and hiding ---

void UIBottomPanel::Update(float dt) {
  // The countdown runs before the slide, so a hide it triggers already moves the bar in the same
  // frame.
  StepAutoHide(dt);
  StepNewGamePulse();
  if (sliding_) StepSlide(dt);
}

void UIBottomPanel::HoldShown(bool held) {
  // Repeated calls with the same value must not get past here, or each one would refill the
  // countdown.
  if (held == held_) return;
  held_ = held;
  timer_ = kHideAfter;
  if (held && !isShow_) Show(true);
}

void UIBottomPanel::StepAutoHide(float dt) {
  // These conditions pause the countdown without resetting it: with 2 seconds left when a panel
  // opens, 2 seconds remain when it closes.
  if (WindowDisplayed() || !Playing() || !isShow_ || held_) return;
  // A spent countdown stays spent while a bar that was turned round slides back in; FinishSlide
  // refills it once the bar is shown.
  if (timer_ <= 0) return;
  timer_ -= dt;
  // A countdown that lands exactly on zero hides the bar too, instead of leaving it up for good.
  if (timer_ <= 0) {
    Show(false);
  } else {
    eng::WakeIn(timer_);
  }
}

void UIBottomPanel::StepNewGamePulse() {
  if (!tweenerNewgame_) return;
  const bool window = WindowDisplayed();
  const bool playing = Playing();
  if (tweenerNewgame_->playing()) {
    // Rewound, not merely paused, so the button returns to normal size when a game starts or a
    // panel opens.
    if (window || playing) Rewind(*tweenerNewgame_);
  } else if (!playing && !window) {
    tweenerNewgame_->Restart();
  }
}

void UIBottomPanel::Show(bool b) {
  isShow_ = b;
  // During a slide only the direction changes. The banner needs no call here, because a bar still
  // on its way out has not let it show yet. Calling Show(true) on a fully shown bar starts a slide
  // that ends on its next step and refills the countdown.
  if (sliding_) return;
  sliding_ = true;
  if (isShow_) {
    if (hooks_.showBanner) hooks_.showBanner(false);
    if (eng::CanvasGroup* cg = cg_.Get()) cg->set_alpha(1);
  }
}

void UIBottomPanel::StepSlide(float dt) {
  // One timer serves both directions, so a hide turned round at 0.1 needs only 0.2 seconds to come
  // back, not the full 0.3.
  aniTimer_ += isShow_ ? dt : -dt;
  if (aniTimer_ > 0 && aniTimer_ < kSlideTime) {
    PlaceAtSlide();
    return;
  }
  FinishSlide();
}

// The last step usually overshoots, for example from 0.29 to 0.306, so the timer is pinned to the
// exact end before the bar is placed.
void UIBottomPanel::FinishSlide() {
  sliding_ = false;
  if (isShow_) {
    aniTimer_ = kSlideTime;
    timer_ = kHideAfter;
  } else {
    if (hooks_.showBanner) hooks_.showBanner(true);
    aniTimer_ = 0;
    if (eng::CanvasGroup* cg = cg_.Get()) cg->set_alpha(0);
  }
  PlaceAtSlide();
}

void UIBottomPanel::PlaceAtSlide() {
  // Cosine ease in and out: 0 hidden just below the edge, 1 shown.
  const float t = std::clamp(aniTimer_ / kSlideTime, 0.0f, 1.0f);
  // At t = 0 the cosine is -1 and p is 0; at t = 0.5 it is 0 and p is 0.5, which puts a bar 96
  // high at -48. The separate case for t = 1 gives exactly 1, so a shown bar rests at offset 0
  // without rounding error.
  const float p = t >= 1 ? 1 : 0.5f + 0.5f * std::cos((t + 1) * std::numbers::pi_v<float>);
  node().set_local_position({0, -top_ * (1 - p), 0});
}
