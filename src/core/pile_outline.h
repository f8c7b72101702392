#pragma once
// The faint outline a pile's own node shows where no card covers it: an empty column shows where
// a run can go, a free foundation slot where a finished run will land. The pile's cards, its
// children, draw over it; the outline never takes a pointer press.
#include "engine/node.h"
#include "res/ui_sprites.h"

// Gives `pile` its outline once the picture is there (a missing picture leaves it bare).
void ShowPileOutline(eng::Node& pile, const UISprites& sprites);
