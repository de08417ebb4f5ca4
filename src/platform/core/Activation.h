#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"

namespace platform::core {

// Switching objects that a component refers to and that may be gone: a missing one is skipped.

inline bool IsActive(const ObjRef<GameObject>& object) {
  return object && object->active_in_hierarchy();
}

inline void SetActive(const ObjRef<GameObject>& object, bool active) {
  if (GameObject* o = object.get()) o->SetActive(active);
}

inline void SetActive(const std::vector<ObjRef<GameObject>>& objects, bool active) {
  for (const auto& object : objects) SetActive(object, active);
}

}  // namespace platform::core
