#pragma once
// The local notification that invites the player back: scheduled when the app goes to the
// background, all cancelled when it returns. The platform implements it; the desktop default
// schedules nothing and says so in the debug log once.
#include <string>

#include "engine/log.h"

struct LocalNotification {
  int id = 0;
  float delaySeconds = 0;
  std::string title;
  std::string message;
  std::string ticker;
  bool sound = true;
  bool vibrate = true;
  bool lights = true;
  // The small icon is the message kind, tinted with this colour (red, green, blue, alpha).
  float tint[4] = {0, 0.6f, 1, 1};
  std::string largeIcon = "app_icon";
};

class ReturnNotification {
 public:
  virtual ~ReturnNotification() = default;
  // Schedules one more notification; earlier ones stay scheduled.
  virtual void Schedule(const LocalNotification& notification) = 0;
  virtual void CancelAll() = 0;
};

class DesktopReturnNotification final : public ReturnNotification {
 public:
  void Schedule(const LocalNotification&) override { Say(); }
  void CancelAll() override { Say(); }

 private:
  static void Say() {
    eng::LogOnce(eng::LogLevel::Debug, "platform.notification", "notifications: none on the desktop; the return reminder is not scheduled");
  }
};
