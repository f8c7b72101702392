#include "ui/bottom_edge_reveal.h"

#include <algorithm>

#include "engine/handle.h"
#include "ui/ui_bottom_panel.h"

float BottomEdgeBand(float height) { return std::max(24.0f, 0.04f * height); }

void RevealBarNearBottomEdge(eng::Input& input, UIBottomPanel& bar) {
  input.on_hover = [handle = eng::Handle<UIBottomPanel>(&bar)](eng::Vec2 at) {
    UIBottomPanel* b = handle.Get();
    if (!b) return;
    // The scene's root spans the screen.
    const eng::Node* screen = &b->node();
    while (screen->parent()) screen = screen->parent();
    const float height = screen->size().y;
    b->HoldShown(at.y <= -height / 2 + BottomEdgeBand(height));
  };
}
