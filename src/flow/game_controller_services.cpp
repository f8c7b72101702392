/*
 * Names the object services a controller was not given, in the order of the table below, so the
 * caller can report them before defaults take their place.
 */
#include "flow/game_controller_services.h"

#include <utility>

std::vector<std::string_view> UnsetControllerServices(const GameControllerServices& services) {
  // The callbacks, the files folder and the scene nodes may stay unset unnamed.
  const std::pair<const void*, std::string_view> fields[] = {
      {services.app, "app"},
      {services.data, "data"},
      {services.ui, "ui"},
      {services.layout, "layout"},
      {services.language, "language"},
      {services.bottomBar, "bottomBar"},
      {services.panels, "panels"},
      {services.audio, "audio"},
      {services.ads, "ads"},
      {services.notification, "notification"},
      {services.rotation, "rotation"},
  };
  std::vector<std::string_view> unset;
  for (const auto& [service, name] : fields)
    if (!service) unset.push_back(name);
  return unset;
}
