#pragma once
// What the game flow asks of the ad policy: the interstitial step of a new deal, whether an
// interstitial or the in-house promotion is on screen (the deal waits), and closing the promotion
// with the back key. The ad policy implements it; the desktop default shows no ads and says so
// in the debug log once.
#include "engine/log.h"

class GameAdPolicy {
 public:
  virtual ~GameAdPolicy() = default;
  // The win flow has already attempted an interstitial; the next deal attempts none.
  virtual bool isWinShow() const = 0;
  virtual void SetWinShow(bool shown) = 0;
  // Attempts an interstitial (or the in-house promotion in its place).
  virtual void ShowItAD() = 0;
  // An interstitial is on screen.
  virtual bool isShowItAD() const = 0;
  // The in-house promotion is on screen, and closing it.
  virtual bool IsItLocalADShow() const = 0;
  virtual void CloseItLocalAD() = 0;
};

class DesktopAdPolicy final : public GameAdPolicy {
 public:
  bool isWinShow() const override { return false; }
  void SetWinShow(bool) override {}
  void ShowItAD() override { Say(); }
  bool isShowItAD() const override { return false; }
  bool IsItLocalADShow() const override { return false; }
  void CloseItLocalAD() override {}

 private:
  static void Say() { eng::LogOnce(eng::LogLevel::Debug, "platform.ads", "ads: none on the desktop; interstitials do nothing"); }
};
