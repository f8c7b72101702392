/*
 * Shows one background picture at a size that covers the screen, and passes taps on it to the
 * supplied hooks. Start subscribes to layout changes, and each change runs SetBackground again
 * with the remembered index, which fetches the picture and resizes the node. The image is found or
 * added through Attach, so SetBackground also works before Start.
 */
#include "res/ui_backgroud.h"

#include <fmt/format.h>

#include "core/game_heap.h"
#include "engine/log.h"
#include "engine/pointer.h"
#include "engine/scene.h"
#include "res/resouces_manager.h"

namespace {

constexpr int kLayoutPriority = 100;
// Enlarges the cover size so that rounding never leaves a screen edge uncovered.
constexpr float kOverscan = 1.001f;

}  // namespace

eng::Vec2 BackgroundCoverSize(eng::Vec2 picture, eng::Vec2 screen, eng::Vec2 canvas) {
  if (picture.x <= 0 || picture.y <= 0 || screen.x <= 0 || screen.y <= 0) return canvas;
  const float aspect = picture.x / picture.y;
  // A 1080 × 1920 picture (aspect 0.5625) on a 1000 × 2000 screen (0.5) is the wider one: a canvas
  // of 1080 × 2160 gives 1215 × 2160 before the overscan, and the sides spill over.
  const eng::Vec2 size = aspect > screen.x / screen.y ? eng::Vec2{canvas.y * aspect, canvas.y}
                                                      : eng::Vec2{canvas.x, canvas.x * (picture.y / picture.x)};
  return size * kOverscan;
}

UIBackgroud::UIBackgroud(ResoucesManager& resources, AdaptiveLayout& layout, BackgroundTapHooks hooks)
    : resources_(&resources), layout_(layout), hooks_(std::move(hooks)) {}

void UIBackgroud::Attach() {
  if (image_) return;
  eng::Image* image = node().GetComponent<eng::Image>();
  if (!image) image = node().AddComponent<eng::Image>();
  image_ = image;
  if (!node().GetComponent<eng::PointerHandler>()) {
    auto* handler = node().AddComponent<eng::PointerHandler>();
    // The handler holds a handle instead of `this`, so a press arriving after the background is
    // gone does nothing.
    handler->on_down = [self = eng::Handle<UIBackgroud>(this)](const eng::PointerEvent&) {
      if (UIBackgroud* background = self.Get()) background->OnPointerDown();
    };
  }
}

eng::Image* UIBackgroud::backGroundImage() {
  Attach();
  return image_.Get();
}

void UIBackgroud::Start() {
  Attach();
  layout_.AddLinser(
      [self = eng::Handle<UIBackgroud>(this)](int i, float s) {
        if (UIBackgroud* background = self.Get()) background->OnLayoutChange(i, s);
      },
      kLayoutPriority);
}

void UIBackgroud::SetBackground(int index) {
  ResoucesManager* resources = resources_.Get();
  eng::Image* image = backGroundImage();
  if (!resources || !image) {
    eng::LogError("UIBackgroud: no resource catalogue to take the background from");
    return;
  }
  if (!resources->Background(index)) {
    eng::LogError(fmt::format("UIBackgroud: no background {}; showing background 0", index));
    index = 0;
  }
  // Remembered before the picture is fetched, so a layout change tries this index again even when
  // no picture came now.
  bgIndex_ = index;
  eng::SpritePtr sprite = resources->GetBGSprite(index);
  if (!sprite) return;
  image->set_sprite(sprite);
  const eng::Node* canvas = node().parent();
  const eng::Scene* scene = node().scene();
  const eng::Vec2 canvasSize = canvas ? canvas->size() : node().size();
  const eng::Vec2 screen = scene ? scene->screen_size() : canvasSize;
  node().set_size(BackgroundCoverSize({static_cast<float>(sprite->rect.w), static_cast<float>(sprite->rect.h)},
                                      screen, canvasSize));
}

void UIBackgroud::OnLayoutChange(int, float) { SetBackground(bgIndex_); }

void UIBackgroud::SetRaycastTarget(bool b) {
  if (eng::Image* image = backGroundImage()) image->set_raycast_target(b);
}

void UIBackgroud::OnPointerDown() {
  // Without a bottomBarShown hook the bar counts as hidden, so the tap asks for it to be shown.
  if (hooks_.showBottomBar) hooks_.showBottomBar(!(hooks_.bottomBarShown && hooks_.bottomBarShown()));
  if (hooks_.stopHint) hooks_.stopHint();
  GameHeap* column = hooks_.getUnMoveShow ? hooks_.getUnMoveShow() : nullptr;
  if (!column) return;
  // The column is laid out again only when closing its group hands back a card.
  if (Card* relay = column->CloseUnMoveShow(); relay && hooks_.shinrk) hooks_.shinrk(*relay);
}
