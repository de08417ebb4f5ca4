#pragma once

#include <memory>

#include "platform/core/Result.h"
#include "platform/render/Window.h"

namespace platform::render {

/// Opens an SDL window (or an offscreen surface) with a current OpenGL ES 3.0 context. Fails
/// with one line saying what could not be made, and for a window where SDL's video driver shows
/// nothing (offscreen, dummy, evdev: no display). One at a time per process. SDL installs no
/// signal handlers: SIGINT and SIGTERM stay the application's.
core::Result<std::unique_ptr<Window>> OpenSdlWindow(const WindowOptions& options);

}  // namespace platform::render
