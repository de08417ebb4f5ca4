#pragma once

#include <cstdint>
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
  void Record(ObjHandle* reference) { scratch_.references.push_back(reference); }
  void Forget(ObjHandle* reference);

 private:
  struct Counterpart {
    ObjHandle original;
    ObjHandle copy;
    std::uint32_t order;  // the later pairing of one original wins
  };
  // What a copy records, kept by its thread from one copy to the next for the capacity: copying
  // a template allocates its objects and nothing for its bookkeeping.
  struct Scratch {
    // In the order recorded; an ObjRef assigned to more than once during the copy stands more
    // than once. Few are destroyed during a copy, so forgetting one may search them all.
    std::vector<ObjHandle*> references;
    std::vector<Counterpart> counterparts;  // sorted by the original's slot for Remap
  };
  static Scratch& ThreadScratch();

  static inline constinit thread_local CopyRecorder* active_ = nullptr;
  Scratch& scratch_;
};

}  // namespace platform::core
