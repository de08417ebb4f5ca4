#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"

namespace platform::core {

/// Points the references of a copied object tree into the copy. While one is alive on a thread,
/// every ObjRef copied there records itself with it, and forgets itself when it is destroyed, so
/// when the tree has been copied it knows every reference the copy holds, wherever it lies in a
/// component (a field, a nested struct, a container). Remap then points each one whose target
/// belongs to the original tree at that target's copy; a reference to anything outside the tree
/// stays as it is. Outside a copy, ObjRef pays one thread-local test per copy and destruction.
/// One copy runs per thread at a time.
class CopyRecorder {
 public:
  /// Starts recording on this thread.
  CopyRecorder();
  CopyRecorder(const CopyRecorder&) = delete;
  CopyRecorder& operator=(const CopyRecorder&) = delete;
  ~CopyRecorder();

  /// Pairs an object of the original tree (a game object or component) with its copy.
  void Pair(const Object& original, const Object& copy);
  /// Stops recording and points the recorded references into the copy.
  void Remap();

  /// The recorder of the copy running on this thread, or nullptr.
  static CopyRecorder* active() { return active_; }
  void Record(ObjHandle* reference) { references_.push_back(reference); }
  void Forget(ObjHandle* reference);

 private:
  struct Counterpart {
    ObjHandle original;
    ObjHandle copy;
  };

  static inline constinit thread_local CopyRecorder* active_ = nullptr;

  // In the order recorded; an ObjRef assigned to more than once during the copy stands more than
  // once. Few are destroyed during a copy, so forgetting one may search them all.
  std::vector<ObjHandle*> references_;
  std::unordered_map<std::uint32_t, Counterpart> counterparts_;  // by the original's slot
};

}  // namespace platform::core
