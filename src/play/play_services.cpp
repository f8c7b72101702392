#include "play/play_services.h"

#include "layout/adaptive_controller.h"

AdaptiveLayout* PlayServiceSet::layout() const {
  if (layout_) return layout_;
  return AdaptiveController::Instance();
}
