#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/core/BlockPool.h"

namespace platform::core {

/// Identity of a live engine object: a slot index plus the slot's generation. A handle whose
/// generation no longer matches its slot names an object that is gone.
struct ObjHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 = none
  bool operator==(const ObjHandle&) const = default;
};

class Object;

/// One registry entry; the registry keeps a view of its slots for the inline Resolve.
struct ObjSlot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};

/// Base of everything an ObjRef can point at (game objects and components). Each object holds a
/// slot in its thread's registry from construction to destruction; copying an object gives the
/// copy a slot of its own.
class Object {
 public:
  Object();
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  ObjHandle handle() const { return handle_; }

  // Game objects and components live in the engine's block pool: a copy of a template made
  // after warm-up takes the memory of one destroyed earlier. Its handle is new all the same.
  static void* operator new(std::size_t size) { return TakeBlock(size); }
  static void operator delete(void* memory, std::size_t size) noexcept { GiveBlock(memory, size); }
  static void* operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* memory, std::align_val_t align) noexcept {
    ::operator delete(memory, align);
  }

  /// The object behind a handle, or nullptr once it has been destroyed.
  static Object* Resolve(ObjHandle handle) {
    if (handle.generation == 0 || handle.index >= slot_count_) return nullptr;
    const ObjSlot& slot = slots_[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
  }

 private:
  friend struct ObjRegistry;

  // Constant-initialised, so reading them needs no thread-local init guard. Kept in step with
  // the registry's slot vector; empty before the registry exists and after it is gone.
  static inline constinit thread_local const ObjSlot* slots_ = nullptr;
  static inline constinit thread_local std::uint32_t slot_count_ = 0;

  ObjHandle handle_;
};

}  // namespace platform::core
