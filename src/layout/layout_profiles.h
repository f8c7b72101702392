#pragma once
// The game's four layout profiles and the rule that picks a layout for a screen.
#include <optional>
#include <vector>

#include "engine/math.h"
#include "layout/adaptive_controller.h"

inline constexpr int kLayoutCount = 4;

// Whether the layout id is one of the two landscape layouts (2 and 3).
constexpr bool IsLandscapeLayout(int layout) { return layout >= 2; }

// The profiles by layout id. Portrait is designed at 1080 x 1920 and fitted to the width, which
// is the smaller fit on every phone taller than 9:16. Landscape is designed at 1920 x 1080 and
// fitted to the height, the smaller fit on every screen wider than 16:9; screens up to 3:2 are
// width-fitted by ChooseLayout instead. Between 3:2 and 16:9 the height fit shows only the middle
// of the design width (1620 of 1920 units at 3:2), so landscape content stays within that band.
std::vector<LayoutInfo> DefaultLayoutInfos();

// A layout to switch to: the id and the match to use instead of the profile's own, if any.
struct LayoutChoice {
  int id = 0;
  std::optional<float> match;
  bool operator==(const LayoutChoice&) const = default;
};

// The layout for a screen of `screen` pixels: a screen wider than high takes landscape (2, or 3
// left-handed) with its profile's match when width / height is above 1.5 and fitted to the width
// (match 0) otherwise; any other screen takes portrait (0, or 1 left-handed).
LayoutChoice ChooseLayout(eng::Vec2 screen, bool leftHanded);

// The layout while the orientation is locked to landscape (or portrait): as ChooseLayout when
// the screen has that orientation, else that orientation's layout fitted inside the screen.
LayoutChoice ChooseLockedLayout(eng::Vec2 screen, bool leftHanded, bool landscape);

// Switches the controller to the choice, calling its listeners.
void ApplyLayoutChoice(AdaptiveController& controller, const LayoutChoice& choice);
