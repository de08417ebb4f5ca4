#pragma once

#include <memory>

#include "platform/core/Result.h"
#include "platform/render/Window.h"

namespace platform::render {

/// Opens an SDL window (or an offscreen surface) with a current OpenGL ES 3.0 context. Fails
/// with one line saying what could not be made. One at a time per process.
core::Result<std::unique_ptr<Window>> OpenSdlWindow(const WindowOptions& options);

}  // namespace platform::render
