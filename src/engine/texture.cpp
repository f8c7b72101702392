#include "engine/texture.h"

namespace eng {

Texture::~Texture() {
  if (texture_) SDL_DestroyTexture(texture_);
}

}  // namespace eng
