#include "platform/core/Object.h"

#include <vector>

namespace platform::core {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};

// Slot 0 is never handed out, so a zero handle always reads as none.
struct Registry {
  std::vector<Slot> slots{Slot{}};
  std::vector<std::uint32_t> free;
};

Registry& registry() {
  thread_local Registry instance;
  return instance;
}

ObjHandle Acquire(Object* object) {
  Registry& reg = registry();
  std::uint32_t index;
  if (reg.free.empty()) {
    index = static_cast<std::uint32_t>(reg.slots.size());
    reg.slots.push_back({});
  } else {
    index = reg.free.back();
    reg.free.pop_back();
  }
  Slot& slot = reg.slots[index];
  slot.object = object;
  if (++slot.generation == 0) slot.generation = 1;
  return {index, slot.generation};
}

}  // namespace

Object::Object() : handle_(Acquire(this)) {}

Object::Object(const Object&) : handle_(Acquire(this)) {}

Object::~Object() {
  Registry& reg = registry();
  Slot& slot = reg.slots[handle_.index];
  slot.object = nullptr;
  ++slot.generation;  // every outstanding handle now reads as none
  if (slot.generation == 0) slot.generation = 1;
  reg.free.push_back(handle_.index);
}

Object* Object::Resolve(ObjHandle handle) {
  const Registry& reg = registry();
  if (handle.generation == 0 || handle.index >= reg.slots.size()) return nullptr;
  const Slot& slot = reg.slots[handle.index];
  return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace platform::core
