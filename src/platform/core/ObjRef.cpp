/*
 * Prints to stderr which ObjRef type was dereferenced, and whether it was never set or outlived
 * its target, then aborts.
 */
#include "platform/core/ObjRef.h"

#include <cstdio>
#include <cstdlib>

namespace platform::core {

void FailDeadObjRef(std::string_view type, bool empty) {
  std::fprintf(stderr, "assertion failed: ObjRef<%.*s> dereferenced %s\n",
               static_cast<int>(type.size()), type.data(),
               empty ? "while empty" : "after its target was destroyed");
  std::abort();
}

}  // namespace platform::core
