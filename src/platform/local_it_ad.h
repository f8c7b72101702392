#pragma once
// The in-house cross-promotion view: a full-screen picture of the game's own promotion, one for
// the portrait layouts and one for the landscape layouts (the template's sprites "portrait" and
// "landscape"), shown in place of an interstitial. A tap closes it and hands the tap on.
#include <functional>

#include "engine/canvas_group.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/node.h"

class AdaptiveLayout;

class LocalItAD final : public eng::Component {
 public:
  // Binds to `root` (built from the "LocalItAD" template): its group control, the image
  // "Picture" and the root's button, whose click closes the view and calls `onTap`. Picks the
  // picture for the current layout and again on every layout change (priority 100). Starts
  // hidden.
  static LocalItAD* Attach(eng::Node& root, AdaptiveLayout* layout, std::function<void()> onTap);

  // Full opacity, blocking and receiving input; or none of these.
  void Show();
  void Close();
  // Receiving input.
  bool IsShown() const;
  // The picture for layout `layout` (0 and 1 portrait, 2 and 3 landscape).
  void ApplyLayout(int layout);
  const eng::Image* picture() const { return im_localAD.Get(); }

 private:
  eng::Handle<eng::CanvasGroup> cg_localAD;
  eng::Handle<eng::Image> im_localAD;
  eng::SpritePtr adSprites[2];
  std::function<void()> onTap_;
};
