#pragma once

#include <cstdint>

namespace platform::core {

/// Identity of a live engine object: a slot index plus the slot's generation. A handle whose
/// generation no longer matches its slot names an object that is gone.
struct ObjHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 = none
  bool operator==(const ObjHandle&) const = default;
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

  /// The object behind a handle, or nullptr once it has been destroyed.
  static Object* Resolve(ObjHandle handle);

 private:
  ObjHandle handle_;
};

}  // namespace platform::core
