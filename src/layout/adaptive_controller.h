#pragma once
// The layout controller: one profile per layout id (a design screen and a match weight), the
// current layout and scale, and the listeners told of every switch. Layout ids: 0 portrait,
// 1 portrait left-handed, 2 landscape, 3 landscape left-handed.
#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "layout/adaptive_layout.h"

// The scale that maps a `design` screen onto `screen`: the width fit blended toward the height
// fit by `match` (clamped to 0..1). A design side that is not positive counts as a fit of 0.
float ProfileScale(eng::Vec2 screen, eng::Vec2 design, float match);

// One layout profile: the design screen in pixels and its weight between width fit (0) and
// height fit (1).
struct LayoutInfo {
  float Match = 0;
  float Weight = 0;
  float Hight = 0;

  // The profile's scale on `screen` with its own match, or with `match`.
  float Scale(eng::Vec2 screen) const { return GetScale(screen, Match); }
  float GetScale(eng::Vec2 screen, float match) const { return ProfileScale(screen, {Weight, Hight}, match); }
  float WeightScale(eng::Vec2 screen) const { return ProfileScale(screen, {Weight, Hight}, 0); }
  float HightScale(eng::Vec2 screen) const { return ProfileScale(screen, {Weight, Hight}, 1); }
};

class AdaptiveController : public eng::Component, public AdaptiveLayout {
 public:
  // Answers the screen size in pixels at the moment of a switch.
  using ScreenSize = std::function<eng::Vec2()>;

  struct Callback {
    Listener callback;
    int priority = 0;
  };

  // Becomes the published instance unless one exists already. Without `screen` the size is
  // read from the active scene (zero when none runs).
  explicit AdaptiveController(std::vector<LayoutInfo> layoutInfos, ScreenSize screen = {});
  ~AdaptiveController() override;
  AdaptiveController(const AdaptiveController&) = delete;
  AdaptiveController& operator=(const AdaptiveController&) = delete;

  // The published controller, or none.
  static AdaptiveController* Instance();

  // The current layout id and scale; 0 and 0 until the first switch.
  int CurrentLayout() const override { return layoutID; }
  float CurrentScale() const { return scale; }

  // Switches to layout `value` with the profile's own match, or with `match` instead, and then
  // calls every listener in list order with the id and the new scale, even when the id is the
  // current one. A listener added during the calls is called in the same round if it lands
  // behind the one running. An id outside the profiles logs "Layout mode range out" and changes
  // nothing.
  void SetCurrentLayout(int value);
  void SetCurrentLayout(int index, float match);

  // The scale of layout `id` with its own match on the current screen, without switching; an id
  // outside the profiles logs "Layout mode range out" and answers 0.
  float Scale(int id) const;

  // Inserts the listener behind every listener of lower or equal priority: listeners run by
  // ascending priority, equal priorities in registration order. Listeners stay for the
  // controller's life, so each must be safe to call after its owner is gone.
  void AddLinser(Listener callback, int priority) override;

  const std::vector<Callback>& ChangeCallBacks() const { return changeCallBacks; }
  const std::vector<LayoutInfo>& layoutInfos() const { return infos; }

 private:
  bool InRange(int id) const;
  void Switch(int id, float newScale);

  std::vector<Callback> changeCallBacks;
  std::vector<LayoutInfo> infos;
  ScreenSize screen;
  int layoutID = 0;
  float scale = 0;
};
