#pragma once
// On the desktop the bottom bar also shows while the mouse rests by the bottom edge of the
// window, and stays while it is there.
#include "engine/pointer.h"

class UIBottomPanel;

// The band along the bottom edge, in pixels, for a screen `height` high.
float BottomEdgeBand(float height);

// Hovers of `input` within the band hold `bar` shown; hovers elsewhere let it go.
// The bar may go first: the hovers then do nothing.
void RevealBarNearBottomEdge(eng::Input& input, UIBottomPanel& bar);
