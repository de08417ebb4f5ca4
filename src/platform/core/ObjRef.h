#pragma once

#include <type_traits>

#include "platform/core/Object.h"

namespace platform::core {

/// How an ObjRef<T> reaches the Object that carries T's lifetime. Types that are not Objects
/// themselves (Transform) specialise this.
template <class T>
struct ObjRefTraits {
  static const Object* ToObject(const T* target) { return target; }
  static T* FromObject(Object* object) { return static_cast<T*>(object); }
};

/// A weak, generation-checked reference. It never owns; it reads as none once its target has
/// been destroyed (at the end of the frame of its Destroy call). Cheap to copy (8 bytes).
template <class T>
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(std::nullptr_t) {}
  ObjRef(T* target) : handle_(target ? ObjRefTraits<T>::ToObject(target)->handle() : ObjHandle{}) {}
  ObjRef(T& target) : ObjRef(&target) {}

  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) ObjRef(const ObjRef<U>& other)
      : ObjRef(other.get()) {}

  /// The target, or nullptr if there is none (never set, reset, or destroyed).
  T* get() const {
    Object* object = Object::Resolve(handle_);
    return object ? ObjRefTraits<T>::FromObject(object) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  void reset() { handle_ = {}; }
  ObjHandle handle() const { return handle_; }

  bool operator==(const ObjRef& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  ObjHandle handle_;
};

}  // namespace platform::core
