#pragma once
// The full-screen table background: shows the chosen background so that it covers the whole
// screen, swaps to the picture of the new orientation on a layout change, and hands a tap on
// empty table space to the bottom bar, the hint system and the table.
#include <functional>

#include "engine/handle.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/node.h"
#include "layout/adaptive_layout.h"
#include "ui/raycast_target.h"

class Card;
class GameHeap;
class ResoucesManager;

// The size that makes a picture of `picture` pixels cover a screen of `screen` pixels drawn on a
// canvas of `canvas` units: the canvas height when the picture is wider than the screen, else
// the canvas width, keeping the picture's aspect, then 1.001 times that so that no screen edge
// stays uncovered. A picture or screen without area answers the canvas size.
eng::Vec2 BackgroundCoverSize(eng::Vec2 picture, eng::Vec2 screen, eng::Vec2 canvas);

// The operations a tap on empty table reaches, supplied by the bottom bar, the hint system, the
// table and the controller. A missing hook is skipped.
struct BackgroundTapHooks {
  // Whether the bottom bar shows, and showing or hiding it.
  std::function<bool()> bottomBarShown;
  std::function<void(bool show)> showBottomBar;
  // Stops a running hint.
  std::function<void()> stopHint;
  // The column showing its shown group, or none.
  std::function<GameHeap*()> getUnMoveShow;
  // Re-lays the column of a card (the controller's Shinrk).
  std::function<void(Card& card)> shinrk;
};

class UIBackgroud : public eng::Behaviour, public RaycastTarget {
 public:
  // Pictures come from `resources`; `layout` (which must outlive the background) tells of
  // layout changes. The node's parent is the screen canvas. The node's image and pointer handler
  // are found, or added, on first use.
  UIBackgroud(ResoucesManager& resources, AdaptiveLayout& layout, BackgroundTapHooks hooks = {});

  // Registers OnLayoutChange with the layout at priority 100.
  void Start() override;

  // Shows background `index` for the current layout at its cover size. An index without an
  // entry shows background 0 instead (logged); when no picture can be had the image is left
  // as it was.
  void SetBackground(int index);
  // The same background again, in the picture of the new orientation.
  void OnLayoutChange(int i, float s);
  // Pointer hit-testing of the background image on or off.
  void SetRaycastTarget(bool b) override;
  // What a pointer going down on the background does: toggles the bottom bar, stops a running
  // hint, then clears a column's shown group, restores its card tint and wobbles the first card
  // of its movable run.
  void OnPointerDown();

  int bgIndex() const { return bgIndex_; }
  eng::Image* backGroundImage();

 private:
  void Attach();

  eng::Handle<ResoucesManager> resources_;
  AdaptiveLayout& layout_;
  BackgroundTapHooks hooks_;
  eng::Handle<eng::Image> image_;
  int bgIndex_ = 0;
};
