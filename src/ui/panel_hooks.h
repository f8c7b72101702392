#pragma once
// What the panels reach on the game side, as plain calls, so that the interface never includes
// the flow that includes it. A missing hook is skipped (and logged where a player would notice);
// a missing question answers its stated default.
#include <functional>
#include <string>

struct PanelHooks {
  // A new random deal; the same deal again.
  std::function<void()> newRandomGame;
  std::function<void()> replay;
  // The left-hand setting changed: the layout is chosen again and the bottom bar reorders.
  std::function<void()> changeLayout;
  std::function<void()> changeLeftHandMode;
  // The sound setting: the master volume, 1 or 0.
  std::function<void(float volume)> setMasterVolume;
  // The orientation lock: on keeps the current orientation, off follows the screen again.
  std::function<void(bool locked)> lockOrientation;
  // Asks the screen for an orientation code (1 portrait … 4 landscape right).
  std::function<void(int code)> setOrientation;
  // Opens an address in the system browser; false when it could not be opened.
  std::function<bool(const std::string& url)> openUrl;
  // Whether the app of this package id is installed (false where that cannot be known).
  std::function<bool(const std::string& packageId)> isInstallApp;
  // Starts (true) or stops the bottom bar's undo pulse.
  std::function<void(bool on)> showUndoAni;
  // The deal number line of the game on the table ("Deal #N"), empty when it has none; opens
  // the typing of a deal number to play.
  std::function<std::string()> dealNumberText;
  std::function<void()> playDealNumber;
};
