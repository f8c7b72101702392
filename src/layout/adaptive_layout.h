#pragma once
// What the table and the cards need from the layout controller: the current layout id and the
// registration of layout-change listeners. The layout controller implements it; the null default
// stays in portrait (layout 0) and never calls a listener.
#include <functional>

class AdaptiveLayout {
 public:
  using Listener = std::function<void(int layout, float scale)>;
  virtual ~AdaptiveLayout() = default;
  // 0 portrait, 1 portrait left-handed, 2 landscape, 3 landscape left-handed.
  virtual int CurrentLayout() const = 0;
  // Listeners run on every layout change by ascending priority, equal priorities in registration
  // order, for the controller's whole life: a listener must stay safe to call after its owner
  // is gone.
  virtual void AddLinser(Listener callback, int priority) = 0;
};

class NullAdaptiveLayout final : public AdaptiveLayout {
 public:
  int CurrentLayout() const override { return 0; }
  void AddLinser(Listener, int) override {}
};
