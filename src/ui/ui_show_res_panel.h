#pragma once
// A short preview of a newly obtained theme picture above the current panel, with a turning
// light behind it; it closes itself after three seconds, or earlier at a tap on the backdrop.
#include <string>

#include "engine/handle.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/texture.h"
#include "engine/tween.h"
#include "ui/ui_panel_base.h"

class UIShowResPanel final : public UIPanelBase {
 public:
  static constexpr float kShowTime = 3.0f;
  static constexpr float kTurnTime = 8.0f;

  UIShowResPanel() { buttonClick = true; }

  UIPanelType Type() const override { return UIPanelType::showres; }
  // The picture to show; set before opening.
  void SetRes(eng::SpritePtr sprite);
  // Turns the light, schedules the self-close, comes to the front and shows at once.
  void Open() override;
  // Stops the light, clears the picture and hides at once.
  void Close() override;

 protected:
  void OnBound() override;

 private:
  eng::Handle<eng::Node> lightTr;
  eng::Handle<eng::Image> res;
  eng::TweenPtr tween;
  unsigned openings_ = 0;
};
