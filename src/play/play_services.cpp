/*
 * Answers which layout applies when none was given, and which service pointers are still null.
 */
#include "play/play_services.h"

#include <utility>

#include "layout/adaptive_controller.h"

AdaptiveLayout* PlayServiceSet::layout() const {
  if (layout_) return layout_;
  // Asked on each call and not stored, so a controller published after this set was built is still
  // found.
  return AdaptiveController::Instance();
}

std::vector<std::string_view> UnsetPlayServices(const PlayServices& services) {
  const std::pair<const void*, std::string_view> fields[] = {
      {services.hints, "hints"}, {services.sounds, "sounds"}, {services.bottomBar, "bottomBar"},
      {services.win, "win"},     {services.layout, "layout"}, {services.input, "input"},
  };
  std::vector<std::string_view> unset;
  for (const auto& [service, name] : fields)
    if (!service) unset.push_back(name);
  return unset;
}
