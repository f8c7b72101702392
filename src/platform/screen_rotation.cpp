/*
 * Answers the rotation calls with a debug message and no effect, and acts only to keep the screen
 * saver off.
 */
#include "platform/screen_rotation.h"

#include <SDL.h>

#include "engine/log.h"

namespace {

void Say() {
  eng::LogOnce(eng::LogLevel::Debug, "platform.rotation",
               "screen rotation: none on the desktop; resizing the window changes the layout");
}

}  // namespace

bool DesktopScreenRotation::AutoRotateOn() {
  Say();
  return false;
}

void DesktopScreenRotation::SetAutoRotation(bool) { Say(); }

void DesktopScreenRotation::SetOrientation(int) { Say(); }

void DesktopScreenRotation::ReapplyOrientation() { Say(); }

void DesktopScreenRotation::NeverSleep() {
  // Before SDL's video subsystem is up this does nothing, so a call made too early has to be
  // repeated.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_DisableScreenSaver();
}
