#pragma once
// The bottom bar under a mouse: it also shows while the mouse rests by the bottom edge of the
// window, and stays while it is there; and a button with a key shows that key in a tip above it
// while the mouse rests on it.
#include <string_view>

#include "engine/pointer.h"

class UIBottomPanel;

// The band along the bottom edge, in pixels, for a screen `height` high.
float BottomEdgeBand(float height);

// The key of a bar button by its name ("N" for the new game), empty for a button without one.
std::string_view BarButtonKey(std::string_view button);

// Hovers of `input` within the band hold `bar` shown, hovers elsewhere let it go, and hovers over
// a button with a key show its tip (the bar template's "Tooltip" with its "Text"). The bar may go
// first: the hovers then do nothing.
void RevealBarNearBottomEdge(eng::Input& input, UIBottomPanel& bar);
