#pragma once
// The hint calls the play states and the card input make: the hint list rebuilt on every return
// to the waiting state, the stop on every touch, and the automatic hint's per-frame step. The
// hint subsystem implements it; the null default shows no hint.
#include <optional>

#include "engine/log.h"

class HintService {
 public:
  virtual ~HintService() = default;
  // Rebuilds the list of useful moves for the table as it is now.
  virtual void UpdateHints() = 0;
  // Stops every hint display and restarts the automatic hint's idle timer.
  virtual void StopHint() = 0;
  // Advances the automatic hint by one frame of `dt` seconds.
  virtual void AutoHintOnUpdate(float dt) = 0;
  // Seconds until the automatic hint shows by itself, for the frame loop to wake then; none
  // while its timer does not count.
  virtual std::optional<float> SecondsToAutoHint() const { return std::nullopt; }
};

class NullHintService final : public HintService {
 public:
  void UpdateHints() override { Say(); }
  void StopHint() override { Say(); }
  void AutoHintOnUpdate(float) override { Say(); }

 private:
  static void Say() { eng::LogOnce(eng::LogLevel::Debug, "play.no-hints", "hints: no hint code here; no hint shows"); }
};
