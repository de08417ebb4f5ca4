/*
 * Names the component type, its game object and the missing field on stderr, then aborts. The
 * owner must already sit on a game object, since its name is read.
 */
#include "platform/core/RequireRefs.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/GameObject.h"

namespace platform::core {

void FailRequiredRef(std::string_view owner_type, const Component& owner, std::string_view field) {
  const std::string& object = owner.game_object().name();
  std::fprintf(stderr, "assertion failed: %.*s on \"%s\" has no %.*s; the scene must set it\n",
               static_cast<int>(owner_type.size()), owner_type.data(), object.c_str(),
               static_cast<int>(field.size()), field.data());
  std::abort();
}

}  // namespace platform::core
