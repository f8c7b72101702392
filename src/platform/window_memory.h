#pragma once
// The desktop window comes back as the player left it: its size and place, and full screen.
#include "data/data_manager.h"
#include "engine/app.h"

// The stored size for a window the command line did not size, at least `config`'s minimum.
void ApplyStoredWindowSize(eng::AppConfig& config, const DataManager& data);
// Puts the opened window at its stored place when that place still lies on a display, and in
// full screen when it was left so.
void RestoreWindowPlace(eng::App& app, const DataManager& data);
// Stores the window's place, size and full screen as they are now; nothing headless.
void RememberWindowPlace(const eng::App& app, DataManager& data);
