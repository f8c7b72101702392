/*
 * Gathers requests for frames into one flag and one earliest deadline, measured on SDL's
 * performance counter. The free functions forward to the object set as current. Posting from
 * another thread touches neither field: it only pushes an event onto SDL's queue.
 */
#include "engine/wake.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

namespace eng {
namespace {
WakeRequests* g_current = nullptr;
}  // namespace

WakeRequests* WakeRequests::Current() { return g_current; }
void WakeRequests::SetCurrent(WakeRequests* requests) { g_current = requests; }

double WakeRequests::NowSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void WakeRequests::In(double seconds) {
  if (!(seconds > 0)) {  // a NaN asks at once too: better a frame too many than a timer lost
    now_ = true;
    return;
  }
  const double at = NowSeconds() + seconds;
  // Asking for 5 s and then 2 s keeps the 2 s deadline; the later one is dropped and must be asked
  // for again.
  if (!earliest_ || at < *earliest_) earliest_ = at;
}

void WakeRequests::Clear() {
  now_ = false;
  earliest_.reset();
}

std::optional<double> WakeRequests::SecondsToEarliest() const {
  if (!earliest_) return std::nullopt;
  return std::max(0.0, *earliest_ - NowSeconds());
}

uint32_t WakeRequests::EventType() {
  // The static registers the type once; SDL gives (uint32_t)-1 when none are left, which
  // PostFromAnyThread checks.
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

void WakeRequests::PostFromAnyThread() {
  const uint32_t type = EventType();
  if (type == static_cast<uint32_t>(-1)) return;
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

void WakeIn(double seconds) {
  if (WakeRequests* r = WakeRequests::Current()) r->In(seconds);
}

void WakeNow() {
  if (WakeRequests* r = WakeRequests::Current()) r->Now();
}

}  // namespace eng
