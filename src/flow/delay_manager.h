#pragma once
// The game's delayed-call service: runs a function after a number of seconds, once or
// repeatedly, from its per-frame pass.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"
#include "engine/wake.h"

// Objects a delayed call depends on; the call is dropped if any of them is gone when it is due.
using DelayDependence = std::vector<eng::Handle<eng::Trackable>>;

class DelayManager;

// One delayed call. Owned and pooled by DelayManager: after its last firing, Stop or a destroyed
// dependency the entry goes idle and a later DelayCallBack may reuse it; callers hold a
// DelayHandle, never the entry.
class DelayFun {
 public:
  bool IsRun() const { return isRun; }
  // A paused entry does not advance its timer unless it ignores pauses.
  void Pause() { isPause = true; }
  void UnPause() {
    isPause = false;
    eng::WakeNow();  // the next pass counts its time again, and asks for its due time
  }
  // Makes the entry idle: it never fires again and lets go of its callback and dependencies.
  void Stop();

 private:
  friend class DelayManager;
  friend class DelayHandle;

  bool isRun = false;
  DelayDependence dependence;
  float delay = 0;
  int loop = 1;  // firings left; 0 (or less) fires until stopped
  std::function<void()> callBack;
  double timer = 0;
  bool isPause = false;
  bool ignorePause = false;
  uint64_t generation = 0;  // changes on every schedule and stop, so a pass notices both
};

// Names one scheduled call by its entry and the generation it was scheduled with. Once the call
// is over (its entry idle or reused for another call) or the service is gone, the handle names
// nothing: IsRun answers false and the other operations do nothing.
class DelayHandle {
 public:
  DelayHandle() = default;
  bool IsRun() const;
  void Pause() const;
  void UnPause() const;
  void Stop() const;

 private:
  friend class DelayManager;
  DelayHandle(const DelayManager* service, size_t index, uint64_t generation);
  DelayFun* Entry() const;

  eng::Handle<DelayManager> service_;
  size_t index_ = 0;
  uint64_t generation_ = 0;
};

// The service component. One instance is published while it exists; it is built on first use
// under the active scene's root and goes with that scene.
class DelayManager : public eng::Behaviour {
 public:
  DelayManager();
  ~DelayManager() override;
  DelayManager(const DelayManager&) = delete;
  DelayManager& operator=(const DelayManager&) = delete;

  // The published service; creates the node "DelayManager" with it under the active scene's
  // root when there is none. Answers nullptr (and logs an error) only when no scene is active.
  static DelayManager* Instance();

  // Schedules `callBack` to run `delay` seconds from now, `loop` times (0: until stopped), and
  // answers its handle. The call is made from the service's per-frame pass, never at once: a call
  // scheduled outside the pass fires at the earliest in the next pass; one scheduled from a
  // callback may fire in the same pass. With no dependencies the call depends on the service.
  DelayHandle DelayCallBack(float delay, std::function<void()> callBack, int loop, bool ignorePause,
                            DelayDependence dependence = {});
  DelayHandle DelayCallBack(float delay, std::function<void()> callBack, int loop, DelayDependence dependence = {});
  DelayHandle DelayCallBack(float delay, std::function<void()> callBack, DelayDependence dependence = {});

  // Pause or resume every entry (entries that ignore pauses keep running).
  void PasueAll();
  void UnPasueAll();
  // Stops every entry, as DelayFun::Stop.
  void StopAll();
  // Marks the service's node to survive scene changes.
  void DontDestroy();
  bool dont_destroy() const { return dontDestroy; }
  // Destroys the service's node at the end of the frame, with its pending calls; from now on
  // Instance() answers a new service.
  void DestroySelf();

  // Entries ever created, busy and idle, in creation order.
  const std::vector<std::unique_ptr<DelayFun>>& entries() const { return runList; }

  // The per-frame pass: every due entry fires at most once, in list order.
  void Update(float dt) override;

 private:
  friend class DelayHandle;
  size_t TakeIdleEntry();
  void Serve(DelayFun& entry, float dt);

  std::vector<std::unique_ptr<DelayFun>> runList;
  bool dontDestroy = false;
};
