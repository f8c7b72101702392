#pragma once
// Draws a sprite over the node's rectangle with a tint, and is the usual pointer hit target.
#include "engine/node.h"
#include "engine/texture.h"

namespace eng {

class Image : public Component {
 public:
  const SpritePtr& sprite() const { return sprite_; }
  void set_sprite(SpritePtr sprite);
  Color color() const { return color_; }
  void set_color(Color c);
  // Whether the pointer can hit this image (the hit-testing switch).
  bool raycast_target() const { return raycast_target_; }
  void set_raycast_target(bool on) { raycast_target_ = on; }
  // Draws only the sprite's own aspect ratio, centred, inside the rectangle.
  bool preserve_aspect() const { return preserve_aspect_; }
  void set_preserve_aspect(bool on);

 private:
  SpritePtr sprite_;
  Color color_ = Color::White();
  bool raycast_target_ = true;
  bool preserve_aspect_ = false;
};

}  // namespace eng
