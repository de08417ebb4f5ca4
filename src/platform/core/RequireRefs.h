#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/TypeName.h"

namespace platform::core {

/// A reference a component cannot do without, named by its field. A list counts as present
/// when every entry in it is; an empty list is present.
struct RequiredRef {
  template <class T>
  RequiredRef(std::string_view field_name, const ObjRef<T>& ref)
      : field(field_name), present(Alive(ref)) {}
  template <class T>
  RequiredRef(std::string_view field_name, const std::vector<ObjRef<T>>& refs)
      : field(field_name),
        present(std::all_of(refs.begin(), refs.end(), [](const auto& ref) { return Alive(ref); })) {
  }

  std::string_view field;
  bool present;

 private:
  // By handle, so the owner's header may leave T incomplete.
  template <class T>
  static bool Alive(const ObjRef<T>& ref) {
    return Object::Resolve(ref.handle()) != nullptr;
  }
};

/// Aborts with the owner's type, its object's name and the missing field unless every reference
/// in `refs` has a live target. For the references the scene wires: call it once, in Awake.
[[noreturn]] void FailRequiredRef(std::string_view owner_type, const Component& owner,
                                  std::string_view field);

template <class C>
void RequireRefs(const C& owner, std::initializer_list<RequiredRef> refs) {
  for (const RequiredRef& ref : refs) {
    if (!ref.present) [[unlikely]]
      FailRequiredRef(TypeName<C>(), owner, ref.field);
  }
}

}  // namespace platform::core
