/*
 * Both openers apply the same IsOpenableUrl check before anything else, so a headless run refuses
 * the same addresses as the desktop. True from the headless one means the address was accepted,
 * not that anything opened.
 */
#include "platform/url_opener.h"

#include <SDL.h>

#include "engine/log.h"
#include "platform/app_links.h"

bool DesktopUrlOpener::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    eng::LogError("url: refused to open \"" + url + "\"");
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    eng::LogError("url: the system could not open \"" + url + "\": " + SDL_GetError());
    return false;
  }
  eng::LogInfo("url: opened " + url);
  return true;
}

bool LoggingUrlOpener::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    eng::LogError("url: refused to open \"" + url + "\"");
    return false;
  }
  eng::LogInfo("url: headless, not opening " + url);
  return true;
}
