#pragma once
// Reaches an object through one of its interfaces and, when the object is Trackable (a node's
// component), notices that it is gone; an object that is not trackable must outlive the holder.
// With nothing given, or once the object is gone, the holder's fallback answers instead.
#include "engine/handle.h"

namespace eng {

template <typename I>
class InterfaceHandle {
 public:
  InterfaceHandle(I* object, I& fallback)
      : object_(object), tracked_(dynamic_cast<const Trackable*>(object)), fallback_(fallback) {
    trackable_ = tracked_.Alive();
  }

  I& Get() const {
    if (!object_ || (trackable_ && !tracked_.Alive())) return fallback_;
    return *object_;
  }
  I* operator->() const { return &Get(); }

 private:
  I* object_;
  Handle<Trackable> tracked_;
  bool trackable_ = false;
  I& fallback_;
};

}  // namespace eng
