#include "platform/core/CopyRecorder.h"

#include <vector>

#include "platform/core/Assert.h"

namespace platform::core {

CopyRecorder::CopyRecorder() {
  MB_ASSERT(active_ == nullptr, "a tree copy is already running on this thread");
  active_ = this;
}

CopyRecorder::~CopyRecorder() {
  if (active_ == this) active_ = nullptr;
}

void CopyRecorder::Pair(const Object& original, const Object& copy) {
  counterparts_[original.handle().index] = {original.handle(), copy.handle()};
}

void CopyRecorder::Forget(ObjHandle* reference) { std::erase(references_, reference); }

void CopyRecorder::Remap() {
  active_ = nullptr;
  for (ObjHandle* reference : references_) {
    auto it = counterparts_.find(reference->index);
    // A handle that only shares the slot names an object that is gone, not the original.
    if (it != counterparts_.end() && it->second.original == *reference) {
      *reference = it->second.copy;
    }
  }
  references_.clear();
}

}  // namespace platform::core
