#include "platform/haptics/Haptics.h"

namespace platform::haptics {

// The device backend will play the pattern here; the count is kept either way.
void Haptics::SoftImpact() { ++soft_impact_count_; }

}  // namespace platform::haptics
