/*
 * Gives each Object a slot in a per-thread registry for its lifetime and recycles the slot
 * afterwards, with the generation telling old handles from new ones.
 */
#include "platform/core/Object.h"

#include <vector>

namespace platform::core {

// Slot 0 is never handed out, so a zero handle always reads as none.
struct ObjRegistry {
  std::vector<ObjSlot> slots{ObjSlot{}};
  std::vector<std::uint32_t> free;

  ObjRegistry() { Publish(); }
  ~ObjRegistry() {
    Object::slots_ = nullptr;
    Object::slot_count_ = 0;
  }
  ObjRegistry(const ObjRegistry&) = delete;
  ObjRegistry& operator=(const ObjRegistry&) = delete;

  void Publish() {
    Object::slots_ = slots.data();
    Object::slot_count_ = static_cast<std::uint32_t>(slots.size());
  }
};

namespace {

ObjRegistry& registry() {
  thread_local ObjRegistry instance;
  return instance;
}

ObjHandle Acquire(Object* object) {
  ObjRegistry& reg = registry();
  std::uint32_t index;
  if (reg.free.empty()) {
    index = static_cast<std::uint32_t>(reg.slots.size());
    reg.slots.push_back({});
    // Growing may move the slots, so the view that Resolve reads is renewed; reuse changes neither
    // address nor size.
    reg.Publish();
  } else {
    index = reg.free.back();
    reg.free.pop_back();
  }
  ObjSlot& slot = reg.slots[index];
  slot.object = object;
  // A fresh slot goes from 0 to 1, destruction makes it 2 and reuse 3, so a handle holding 1 no
  // longer matches; the wrap skips 0, which means none.
  if (++slot.generation == 0) slot.generation = 1;
  return {index, slot.generation};
}

}  // namespace

Object::Object() : handle_(Acquire(this)) {}

Object::Object(const Object&) : handle_(Acquire(this)) {}

Object::~Object() {
  ObjRegistry& reg = registry();
  ObjSlot& slot = reg.slots[handle_.index];
  slot.object = nullptr;
  ++slot.generation;  // every outstanding handle now reads as none
  if (slot.generation == 0) slot.generation = 1;
  reg.free.push_back(handle_.index);
}

}  // namespace platform::core
