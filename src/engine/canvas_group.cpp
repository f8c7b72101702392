/*
 * Stores the group's alpha, marking a change only when it differs.
 */
#include "engine/canvas_group.h"

namespace eng {

void CanvasGroup::set_alpha(float a) {
  if (alpha_ == a) return;
  alpha_ = a;
  MarkChanged();
}

}  // namespace eng
