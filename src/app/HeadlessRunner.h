#pragma once

#include "app/RunOptions.h"

namespace app {

/// Builds the scene, runs the requested frames at a fixed frame time and shuts down, committing
/// the preference store. Returns the process exit code.
int RunHeadless(const RunOptions& options);

}  // namespace app
