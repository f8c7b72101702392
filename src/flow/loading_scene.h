#pragma once
// The start picture, shown from the game's first frame while the game scene is built beneath it:
// a full-screen "Loading" node over everything, holding the picture fitted to cover the screen
// (cropped on one axis). A portrait screen shows the tall composition, a landscape one the wide
// composition of the same art, so the title stays in view on either. The game controller takes the picture as its splash and closes it in
// the frame in which the table is ready, so the switch happens in one frame; until then the
// loading node also takes every tap, so nothing beneath is pressed blind.
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"

namespace eng {
class Assets;
}  // namespace eng

class LoadingScene : public eng::Behaviour {
 public:
  // The start picture's design size, and the wide composition's.
  static constexpr eng::Vec2 kDesignSize{1080, 1920};
  static constexpr eng::Vec2 kDesignSizeLandscape{1920, 1080};
  static constexpr const char* kArchive = "loading";
  static constexpr const char* kPicture = "start";
  static constexpr const char* kPictureLandscape = "start_landscape";

  // Puts the loading node under `root` with the start picture from the asset folder; a missing
  // picture is logged and the loading node shows its plain backdrop instead.
  static LoadingScene* Create(eng::Node& root, eng::Assets& assets);

  // The picture's node, the controller's splash; null once it is gone.
  eng::Node* picture() const { return picture_.Get(); }
  // The picture for the parent's shape covers the parent: the design's height at the parent's
  // height when the screen is narrower than the design, else the design's width at the
  // parent's width.
  void SetSize();
  bool landscape() const { return landscape_; }
  // Puts the loading node above what was built beside it since.
  void RaiseAboveScene();
  void Update(float dt) override;

 private:
  // Shows the composition for the shape (loaded when the shape changes, so only one is held).
  void PickPicture(bool landscape);

  eng::Assets* assets_ = nullptr;
  eng::Handle<eng::Node> picture_;
  eng::Vec2 fittedTo_{};
  bool landscape_ = false;
  bool picked_ = false;
};
