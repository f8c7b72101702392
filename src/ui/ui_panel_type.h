#pragma once
// The ids of the panels. The text of each id is also the name of the panel's template.
#include <string_view>

enum class UIPanelType {
  settings = 0,
  newgame = 1,
  rule = 2,
  theme = 3,
  statistics = 4,
  mask = 5,
  win = 6,
  hintnewgame = 7,
  feedback = 8,
  noviceguide = 11,
  confirm = 12,
  coincount = 13,
  showres = 14,
  getcoin = 15,
  magiccount = 16,
  magicshop = 17,
  usemagic = 18,
  feedback1 = 19,
  feedback2 = 20,
};

// The id's text ("settings", "mask", ...); empty for a value that is no panel id.
std::string_view UIPanelTypeName(UIPanelType type);
// Overlay panels open above the current panel without closing it.
bool IsOverlayPanel(UIPanelType type);
