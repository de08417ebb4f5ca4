#pragma once

#include <string_view>
#include <type_traits>

#include "platform/core/CopyRecorder.h"
#include "platform/core/Object.h"
#include "platform/core/TypeName.h"

namespace platform::core {

/// How an ObjRef<T> reaches the Object that carries T's lifetime. Types that are not Objects
/// themselves (Transform) specialise this.
template <class T>
struct ObjRefTraits {
  static const Object* ToObject(const T* target) { return target; }
  static T* FromObject(Object* object) { return static_cast<T*>(object); }
};

/// Aborts with a message naming the reference's target type; `empty` tells a reference never
/// set from one whose target is gone.
[[noreturn]] void FailDeadObjRef(std::string_view type, bool empty);

/// A weak, generation-checked reference. It never owns; it reads as none once its target has
/// been destroyed (at the end of the frame of its Destroy call). Cheap to copy (8 bytes).
///
/// `->` and `*` require a live target and abort naming the type when there is none, in every
/// build. `get()` and `if (ref)` are the unchecked, optional way. The rule for components:
/// references the scene wires are required, checked once in Awake (RequireRefs) and then used
/// with `->`; references set at run time (a target, a spawned fighter), and those the scene sets
/// only for some templates or content, are optional and tested where they are used. OnDisable
/// and OnDestroy test even required ones: what they unhook from may already be gone.
///
/// Plain pointers stay where the target cannot go first: a component's own parts, its siblings
/// and its children, which it builds itself (and is never copied) or finds again in Awake (which
/// every copy runs), destroyed only with it; and what is no Object (an SDK, loaded content),
/// which outlives the scene. AdOverlay and FigurePose hold theirs so.
///
/// Copying a template tree points the references inside the copy into the copy by itself (see
/// CopyRecorder): a component copies its references with its copy constructor and needs no more.
template <class T>
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(std::nullptr_t) {}
  ObjRef(T* target) : handle_(target ? ObjRefTraits<T>::ToObject(target)->handle() : ObjHandle{}) {}
  ObjRef(T& target) : ObjRef(&target) {}
  ObjRef(const ObjRef& other) : handle_(other.handle_) { RecordCopy(); }
  ObjRef& operator=(const ObjRef& other) {
    handle_ = other.handle_;
    RecordCopy();
    return *this;
  }
  ~ObjRef() {
    if (CopyRecorder* recorder = CopyRecorder::active()) [[unlikely]]
      recorder->Forget(&handle_);
  }

  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) ObjRef(const ObjRef<U>& other)
      : ObjRef(other.get()) {
    RecordCopy();
  }

  /// The target, or nullptr if there is none (never set, reset, or destroyed).
  T* get() const {
    Object* object = Object::Resolve(handle_);
    return object ? ObjRefTraits<T>::FromObject(object) : nullptr;
  }
  /// The target, which must be alive.
  T* operator->() const {
    T* target = get();
    if (!target) [[unlikely]]
      FailDeadObjRef(TypeName<T>(), handle_.generation == 0);
    return target;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }

  void reset() { handle_ = {}; }
  ObjHandle handle() const { return handle_; }

  bool operator==(const ObjRef& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  void RecordCopy() {
    if (CopyRecorder* recorder = CopyRecorder::active()) [[unlikely]]
      recorder->Record(&handle_);
  }

  ObjHandle handle_;
};

}  // namespace platform::core
