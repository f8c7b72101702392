/*
 * Puts the slot outline on a pile's node unless its image already has a sprite, so calling again
 * changes nothing.
 */
#include "core/pile_outline.h"

#include "engine/image.h"

void ShowPileOutline(eng::Node& pile, const UISprites& sprites) {
  auto* image = pile.GetComponent<eng::Image>();
  if (image && image->sprite()) return;
  eng::SpritePtr outline = sprites.UISprite("slot_outline");
  if (!outline) return;
  if (!image) image = pile.AddComponent<eng::Image>();
  image->set_raycast_target(false);
  image->set_sprite(std::move(outline));
}
