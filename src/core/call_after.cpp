/*
 * Hands a callback to the delayed-call service or calls it directly; an empty one is dropped
 * before either path.
 */
#include "core/call_after.h"

#include "engine/log.h"

void CallAfter(float seconds, std::function<void()> callback, DelayDependence dependence) {
  if (!callback) return;
  if (DelayManager* delays = DelayManager::Instance()) {
    delays->DelayCallBack(seconds, std::move(callback), std::move(dependence));
    return;
  }
  eng::LogError("card animation: no delayed-call service; its follow-up runs at once");
  callback();
}
