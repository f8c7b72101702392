#pragma once
// Weak handles that know when their object is gone. Any object that others may outlive derives
// from Trackable; holders keep a Handle<T> and test it before use.
#include <memory>

namespace eng {

class Trackable {
 public:
  Trackable() : self_(std::make_shared<Trackable*>(this)) {}
  Trackable(const Trackable&) : Trackable() {}
  Trackable& operator=(const Trackable&) { return *this; }
  virtual ~Trackable() { *self_ = nullptr; }

  std::weak_ptr<Trackable*> Token() const { return self_; }

 private:
  std::shared_ptr<Trackable*> self_;
};

// Observes a Trackable without owning it; Get() answers nullptr once the object is destroyed.
template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(const T* object) {  // NOLINT: implicit on purpose, so a T* passes where a handle is wanted
    if (object) token_ = static_cast<const Trackable*>(object)->Token();
  }
  T* Get() const {
    auto p = token_.lock();
    return p && *p ? static_cast<T*>(*p) : nullptr;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool Alive() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }

 private:
  std::weak_ptr<Trackable*> token_;
};

}  // namespace eng
