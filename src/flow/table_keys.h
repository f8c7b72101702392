#pragma once
// The desktop keys of the table's own comforts: redo (Ctrl+Y, Ctrl+Shift+Z), and N and R,
// which during a game in progress ask first through the new-game panel, their choice ready for
// Enter, instead of throwing the game away.
#include <SDL.h>

class GameController;

// Handles the key when it is one of these; false leaves it to the controller's other keys.
bool HandleTableKey(GameController& controller, const SDL_KeyboardEvent& event);
