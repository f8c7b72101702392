/*
 * Each setter stores its value and calls MarkChanged only when that value differs from the current
 * one.
 */
#include "engine/image.h"

namespace eng {

void Image::set_sprite(SpritePtr sprite) {
  if (sprite_ == sprite) return;
  sprite_ = std::move(sprite);
  MarkChanged();
}

void Image::set_color(Color c) {
  if (color_ == c) return;
  color_ = c;
  MarkChanged();
}

void Image::set_preserve_aspect(bool on) {
  if (preserve_aspect_ == on) return;
  preserve_aspect_ = on;
  MarkChanged();
}

}  // namespace eng
