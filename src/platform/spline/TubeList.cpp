/*
 * Keeps tubes by address, each at most once, and removing one that is not listed changes nothing.
 */
#include "platform/spline/TubeList.h"

#include <algorithm>

namespace platform::spline {

void TubeList::Add(TubeRenderer& tube) {
  if (std::find(tubes_.begin(), tubes_.end(), &tube) == tubes_.end()) tubes_.push_back(&tube);
}

void TubeList::Remove(TubeRenderer& tube) { std::erase(tubes_, &tube); }

}  // namespace platform::spline
