#pragma once
// Hides its node a fixed time after it was shown: for hints and notes that go away by
// themselves.
#include "engine/node.h"

class UIAutoHide : public eng::Behaviour {
 public:
  // `timer`: seconds the node stays after each Show.
  explicit UIAutoHide(float timer = 1.0f) : timer_(timer) {}

  // Activates the node and starts the count from 0; a node already shown counts afresh.
  void Show();
  // Counts the frame; once the count reaches the timer, deactivates the node.
  void Update(float dt) override;

  float timer() const { return timer_; }
  void set_timer(float seconds) { timer_ = seconds; }
  // Seconds since the last Show.
  float t() const { return t_; }

 private:
  float timer_;
  float t_ = 0;
};
