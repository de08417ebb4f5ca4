#pragma once

#include <filesystem>

#include "app/RunOptions.h"

namespace platform::render {
class Window;
}
namespace scene {
class GameSession;
}

namespace app {

class Recorder;

/// Plays a built session drawn into `window`. A window runs in real time (the frame time is
/// the time that passed, at most 0.1 s), pauses while in the background and ends when closed;
/// `--offscreen` runs at the fixed --dt. A script (which may take `shot`s) or the bot
/// (--autoplay) drives either at --dt; with neither, a window plays until closed (or for --frames
/// frames) and --offscreen draws --frames frames, at least one. A right click saves a numbered
/// screenshot in `screenshots`. With a `recorder` (--record) every input goes into it. Returns the
/// process exit code; the caller commits the store.
int RunWindowed(scene::GameSession& session, platform::render::Window& window,
                const RunOptions& options, const std::filesystem::path& screenshots,
                Recorder* recorder = nullptr);

}  // namespace app
