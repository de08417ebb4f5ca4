#include "platform/core/CopyRecorder.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/core/Assert.h"

namespace platform::core {

CopyRecorder::Scratch& CopyRecorder::ThreadScratch() {
  static thread_local Scratch scratch;
  return scratch;
}

CopyRecorder::CopyRecorder() : scratch_(ThreadScratch()) {
  MB_ASSERT(active_ == nullptr, "a tree copy is already running on this thread");
  active_ = this;
  scratch_.references.clear();
  scratch_.counterparts.clear();
}

CopyRecorder::~CopyRecorder() {
  if (active_ == this) active_ = nullptr;
}

void CopyRecorder::Pair(const Object& original, const Object& copy) {
  const auto order = static_cast<std::uint32_t>(scratch_.counterparts.size());
  scratch_.counterparts.push_back({original.handle(), copy.handle(), order});
}

void CopyRecorder::Forget(ObjHandle* reference) { std::erase(scratch_.references, reference); }

void CopyRecorder::Remap() {
  active_ = nullptr;
  auto& pairs = scratch_.counterparts;
  const auto key = [](const Counterpart& c) { return std::tuple(c.original.index, c.order); };
  std::sort(pairs.begin(), pairs.end(),
            [&](const Counterpart& a, const Counterpart& b) { return key(a) < key(b); });
  for (ObjHandle* reference : scratch_.references) {
    // The last pairing of the reference's slot: past every one of it, then one back.
    auto it = std::upper_bound(
        pairs.begin(), pairs.end(), reference->index,
        [](std::uint32_t index, const Counterpart& c) { return index < c.original.index; });
    if (it == pairs.begin() || std::prev(it)->original.index != reference->index) continue;
    --it;
    // A handle that only shares the slot names an object that is gone, not the original.
    if (it->original == *reference) *reference = it->copy;
  }
  scratch_.references.clear();
  pairs.clear();
}

}  // namespace platform::core
