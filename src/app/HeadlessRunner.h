#pragma once

#include "app/RunOptions.h"

namespace app {

/// Builds the scene and plays it as the options say: headless (the requested frames, a script or
/// the bot, at a fixed frame time), in a window, or drawn offscreen; then shuts down, committing
/// the preference store. Returns the process exit code.
int RunGame(const RunOptions& options);

}  // namespace app
