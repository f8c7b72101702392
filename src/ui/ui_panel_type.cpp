/*
 * Maps panel ids to their text and tells which panels lie over others.
 */
#include "ui/ui_panel_type.h"

std::string_view UIPanelTypeName(UIPanelType type) {
  switch (type) {
    case UIPanelType::settings: return "settings";
    case UIPanelType::newgame: return "newgame";
    case UIPanelType::rule: return "rule";
    case UIPanelType::theme: return "theme";
    case UIPanelType::statistics: return "statistics";
    case UIPanelType::mask: return "mask";
    case UIPanelType::win: return "win";
    case UIPanelType::hintnewgame: return "hintnewgame";
    case UIPanelType::feedback: return "feedback";
    case UIPanelType::noviceguide: return "noviceguide";
    case UIPanelType::confirm: return "confirm";
    case UIPanelType::coincount: return "coincount";
    case UIPanelType::showres: return "showres";
    case UIPanelType::getcoin: return "getcoin";
    case UIPanelType::magiccount: return "magiccount";
    case UIPanelType::magicshop: return "magicshop";
    case UIPanelType::usemagic: return "usemagic";
    case UIPanelType::feedback1: return "feedback1";
    case UIPanelType::feedback2: return "feedback2";
  }
  // Reached only by a value outside the enumeration, such as 9 cast to the type, since the ids
  // jump from 8 to 11. The switch has no default, so a new id needs its own case or its name comes
  // back empty.
  return {};
}

bool IsOverlayPanel(UIPanelType type) {
  return type == UIPanelType::confirm || type == UIPanelType::showres || type == UIPanelType::getcoin;
}
