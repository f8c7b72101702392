#include "layout/layout_profiles.h"

namespace {

constexpr LayoutInfo kPortrait{.Match = 0, .Weight = 1080, .Hight = 1920};
constexpr LayoutInfo kLandscape{.Match = 1, .Weight = 1920, .Hight = 1080};
// At or below this width-to-height ratio a landscape screen is fitted to its width.
constexpr float kWidthFittedLandscapeRatio = 1.5f;

}  // namespace

std::vector<LayoutInfo> DefaultLayoutInfos() { return {kPortrait, kPortrait, kLandscape, kLandscape}; }

LayoutChoice ChooseLayout(eng::Vec2 screen, bool leftHanded) {
  const int hand = leftHanded ? 1 : 0;
  if (screen.x <= screen.y) return {hand, std::nullopt};
  if (screen.x > screen.y * kWidthFittedLandscapeRatio) return {2 + hand, std::nullopt};
  return {2 + hand, 0.0f};
}

LayoutChoice ChooseLockedLayout(eng::Vec2 screen, bool leftHanded, bool landscape) {
  const bool screenLandscape = screen.x > screen.y;
  if (screenLandscape == landscape) return ChooseLayout(screen, leftHanded);
  const int hand = leftHanded ? 1 : 0;
  // Fitted inside the window: by its width in landscape, by its height in portrait.
  return landscape ? LayoutChoice{2 + hand, 0.0f} : LayoutChoice{hand, 1.0f};
}

void ApplyLayoutChoice(AdaptiveController& controller, const LayoutChoice& choice) {
  if (choice.match) controller.SetCurrentLayout(choice.id, *choice.match);
  else controller.SetCurrentLayout(choice.id);
}
