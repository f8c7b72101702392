#pragma once
// Timed follow-ups of the card animations, through the game's delayed-call service.
#include <functional>

#include "flow/delay_manager.h"

// Runs `callback` `seconds` from now from the delayed-call service's pass, dropped if any of
// `dependence` is gone by then. Without a service (no scene runs) it is logged and run at once,
// so that a caller waiting for it is never left hanging.
void CallAfter(float seconds, std::function<void()> callback, DelayDependence dependence);
