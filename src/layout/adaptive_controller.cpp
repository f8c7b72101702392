/*
 * Keeps the current layout id and scale and passes each switch on to the registered listeners.
 * Both SetCurrentLayout overloads check the id, work out a scale from the profile and the screen
 * size read at that moment, and meet in Switch, which stores the pair and runs the listeners in
 * priority order. The first controller built is the published one until it is destroyed.
 */
#include "layout/adaptive_controller.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"
#include "engine/scene.h"

namespace {

AdaptiveController* g_instance = nullptr;

float Fit(float screen, float design) { return design > 0 ? screen / design : 0; }

eng::Vec2 ActiveSceneSize() {
  const eng::Scene* scene = eng::Scene::Active();
  return scene ? scene->screen_size() : eng::Vec2{};
}

}  // namespace

float ProfileScale(eng::Vec2 screen, eng::Vec2 design, float match) {
  const float t = std::clamp(match, 0.0f, 1.0f);
  const float byWidth = Fit(screen.x, design.x);
  const float byHeight = Fit(screen.y, design.y);
  // For a 1080x2400 screen and a 1080x1920 design the fits are 1 and 1.25, so a match of 0.5 gives
  // 1.125.
  return byWidth + (byHeight - byWidth) * t;
}

AdaptiveController::AdaptiveController(std::vector<LayoutInfo> layoutInfos, ScreenSize screenSize)
    : infos(std::move(layoutInfos)), screen(screenSize ? std::move(screenSize) : ScreenSize(ActiveSceneSize)) {
  if (!g_instance) g_instance = this;
}

AdaptiveController::~AdaptiveController() {
  if (g_instance == this) g_instance = nullptr;
}

AdaptiveController* AdaptiveController::Instance() { return g_instance; }

void AdaptiveController::SetCurrentLayout(int value) {
  if (!InRange(value)) return;
  Switch(value, infos[value].Scale(screen()));
}

void AdaptiveController::SetCurrentLayout(int index, float match) {
  if (!InRange(index)) return;
  Switch(index, infos[index].GetScale(screen(), match));
}

float AdaptiveController::Scale(int id) const {
  return InRange(id) ? infos[id].Scale(screen()) : 0;
}

void AdaptiveController::AddLinser(Listener callback, int priority) {
  // upper_bound finds the first entry of strictly greater priority: with 0, 99, 100 listed, a new
  // 99 goes in just before 100.
  const auto at = std::upper_bound(changeCallBacks.begin(), changeCallBacks.end(), priority,
                                   [](int p, const Callback& c) { return p < c.priority; });
  changeCallBacks.insert(at, Callback{std::move(callback), priority});
}

bool AdaptiveController::InRange(int id) const {
  if (id >= 0 && id < static_cast<int>(infos.size())) return true;
  eng::LogError("Layout mode range out");
  return false;
}

void AdaptiveController::Switch(int id, float newScale) {
  // Both values are stored before the first call, so a listener that asks the controller for its
  // layout or scale gets the new ones.
  layoutID = id;
  scale = newScale;
  // Index by index with the length read afresh, and a copy of each listener, so that a listener
  // may register others while it runs.
  for (size_t i = 0; i < changeCallBacks.size(); ++i) {
    const Listener listener = changeCallBacks[i].callback;
    if (listener) listener(id, newScale);
  }
}
