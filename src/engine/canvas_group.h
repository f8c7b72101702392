#pragma once
// Group control: an alpha that multiplies down the subtree, and the switches for pointer input.
#include "engine/node.h"

namespace eng {

class CanvasGroup : public Component {
 public:
  float alpha() const { return alpha_; }
  void set_alpha(float a);
  // Buttons and toggles below react only while every group above is interactable.
  bool interactable() const { return interactable_; }
  void set_interactable(bool on) { interactable_ = on; }
  // Whether anything in the subtree can be hit by the pointer at all.
  bool blocks_raycasts() const { return blocks_raycasts_; }
  void set_blocks_raycasts(bool on) { blocks_raycasts_ = on; }

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
};

}  // namespace eng
