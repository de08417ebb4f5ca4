#pragma once

#include <string_view>

#include "Synth.h"

namespace sounds {

// The sound called `name` (one of sounds::kAll), built the same on every run.
Track Make(std::string_view name);

}  // namespace sounds
