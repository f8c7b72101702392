/*
 * Accumulates frame time since Show, requesting a wake for the time that remains.
 */
#include "ui/ui_auto_hide.h"

#include "engine/wake.h"

void UIAutoHide::Show() {
  t_ = 0;
  node().SetActive(true);
}

void UIAutoHide::Update(float dt) {
  t_ += dt;
  if (t_ >= timer_) {
    node().SetActive(false);
  } else {
    eng::WakeIn(timer_ - t_);
  }
}
