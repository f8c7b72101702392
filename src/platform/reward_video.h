#pragma once
// What the coin, magic, theme and win panels ask of the ad layer: whether a rewarded video is
// ready, and showing one. The finish callback runs once when the video was watched to the end
// (the caller grants its reward there); the dismiss callback runs once when the video goes away,
// watched or not. The ad layer implements it; the null default has no videos and says so once.
#include <functional>

#include "engine/log.h"

class RewardVideo {
 public:
  virtual ~RewardVideo() = default;
  virtual bool IsRewardLoaded() const = 0;
  virtual void ShowRewardVideo(std::function<void()> finishCallBack, std::function<void()> dismissVCallBack) = 0;
};

class NullRewardVideo final : public RewardVideo {
 public:
  bool IsRewardLoaded() const override {
    eng::LogOnce(eng::LogLevel::Debug, "platform.no-video", "ads: no rewarded videos here");
    return false;
  }
  // Never called while nothing is loaded; if it is, the video goes away unwatched at once.
  void ShowRewardVideo(std::function<void()>, std::function<void()> dismissVCallBack) override {
    if (dismissVCallBack) dismissVCallBack();
  }
};
