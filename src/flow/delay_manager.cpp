#include "flow/delay_manager.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/wake.h"

namespace {

DelayManager* g_instance = nullptr;

// Frame durations are floats: sixty frames of 1/60 s must make one second although their float
// sum falls a hair short, so a timer this close to its delay counts as having reached it.
constexpr double kTimeTolerance = 1e-4;

bool AnyGone(const DelayDependence& dependence) {
  return std::any_of(dependence.begin(), dependence.end(), [](const auto& h) { return !h.Alive(); });
}

}  // namespace

void DelayFun::Stop() {
  isRun = false;
  delay = 0;
  loop = 0;
  callBack = nullptr;
  dependence.clear();
  ++generation;
}

DelayHandle::DelayHandle(const DelayManager* service, size_t index, uint64_t generation)
    : service_(service), index_(index), generation_(generation) {}

DelayFun* DelayHandle::Entry() const {
  DelayManager* service = service_.Get();
  if (!service || index_ >= service->runList.size()) return nullptr;
  DelayFun& entry = *service->runList[index_];
  return entry.generation == generation_ && entry.isRun ? &entry : nullptr;
}

bool DelayHandle::IsRun() const { return Entry() != nullptr; }

void DelayHandle::Pause() const {
  if (DelayFun* entry = Entry()) entry->Pause();
}

void DelayHandle::UnPause() const {
  if (DelayFun* entry = Entry()) entry->UnPause();
}

void DelayHandle::Stop() const {
  if (DelayFun* entry = Entry()) entry->Stop();
}

DelayManager::DelayManager() {
  if (!g_instance) g_instance = this;
}

DelayManager::~DelayManager() {
  if (g_instance == this) g_instance = nullptr;
}

DelayManager* DelayManager::Instance() {
  if (g_instance) return g_instance;
  eng::Scene* scene = eng::Scene::Active();
  if (!scene) {
    eng::LogError("DelayManager: no active scene to create the service in");
    return nullptr;
  }
  eng::Node* node = scene->root().AddChild("DelayManager");
  DelayManager* created = node->AddComponent<DelayManager>();
  g_instance = created;
  return created;
}

DelayHandle DelayManager::DelayCallBack(float delay, std::function<void()> callBack, int loop, bool ignorePause,
                                        DelayDependence dependence) {
  const size_t index = TakeIdleEntry();
  DelayFun& entry = *runList[index];
  if (dependence.empty()) dependence.emplace_back(this);
  entry.delay = delay;
  entry.callBack = std::move(callBack);
  entry.loop = loop;
  entry.dependence = std::move(dependence);
  entry.ignorePause = ignorePause;
  entry.isPause = false;
  entry.timer = 0;
  entry.isRun = true;
  ++entry.generation;
  eng::WakeIn(delay);  // a sleeping loop wakes for it even when it was scheduled after the pass
  return DelayHandle(this, index, entry.generation);
}

DelayHandle DelayManager::DelayCallBack(float delay, std::function<void()> callBack, int loop,
                                        DelayDependence dependence) {
  return DelayCallBack(delay, std::move(callBack), loop, false, std::move(dependence));
}

DelayHandle DelayManager::DelayCallBack(float delay, std::function<void()> callBack, DelayDependence dependence) {
  return DelayCallBack(delay, std::move(callBack), 1, false, std::move(dependence));
}

size_t DelayManager::TakeIdleEntry() {
  for (size_t i = 0; i < runList.size(); ++i)
    if (!runList[i]->isRun) return i;
  runList.push_back(std::make_unique<DelayFun>());
  return runList.size() - 1;
}

void DelayManager::PasueAll() {
  for (auto& entry : runList) entry->Pause();
}

void DelayManager::UnPasueAll() {
  for (auto& entry : runList) entry->UnPause();
}

void DelayManager::StopAll() {
  for (auto& entry : runList) entry->Stop();
}

void DelayManager::DontDestroy() { dontDestroy = true; }

void DelayManager::DestroySelf() {
  // Unpublished at once, so calls scheduled before the node goes reach a fresh service.
  if (g_instance == this) g_instance = nullptr;
  node().Destroy();
}

void DelayManager::Update(float dt) {
  // By index: callbacks may append entries, and those are served in this same pass.
  for (size_t i = 0; i < runList.size(); ++i) Serve(*runList[i], dt);
}

void DelayManager::Serve(DelayFun& entry, float dt) {
  if (!entry.isRun || (entry.isPause && !entry.ignorePause)) return;
  entry.timer += dt;
  if (entry.timer + kTimeTolerance < entry.delay) {
    eng::WakeIn(entry.delay - entry.timer);
    return;
  }
  entry.timer = 0;
  if (AnyGone(entry.dependence)) {
    entry.Stop();
    return;
  }
  // The callback runs from a local: it may stop this entry, which clears the stored function,
  // or stop it and schedule a new call that reuses it.
  const uint64_t generation = entry.generation;
  std::function<void()> call = std::move(entry.callBack);
  entry.callBack = nullptr;
  if (call) call();
  if (entry.generation != generation) return;
  entry.callBack = std::move(call);
  if (entry.loop > 0 && --entry.loop == 0) {
    entry.Stop();
    return;
  }
  eng::WakeIn(entry.delay);
}
