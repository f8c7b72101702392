#pragma once
// The device's screen: the system auto-rotate switch, the orientation the game asks for and the
// sleep timeout. The Android bridge implements it; the desktop default keeps the window as the
// player sizes it (a resize is the desktop's rotation), only keeps the screen saver off, and
// says so in the debug log once.
class ScreenRotation {
 public:
  virtual ~ScreenRotation() = default;
  // The system's auto-rotate setting is on.
  virtual bool AutoRotateOn() = 0;
  // Allows or forbids automatic rotation to portrait and both landscape sides.
  virtual void SetAutoRotation(bool allowed) = 0;
  // Asks for an orientation: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape
  // right, 5 automatic.
  virtual void SetOrientation(int code) = 0;
  // Applies the current orientation again.
  virtual void ReapplyOrientation() = 0;
  // The screen never dims while the game runs.
  virtual void NeverSleep() = 0;
};

class DesktopScreenRotation final : public ScreenRotation {
 public:
  bool AutoRotateOn() override;
  void SetAutoRotation(bool) override;
  void SetOrientation(int) override;
  void ReapplyOrientation() override;
  void NeverSleep() override;
};
