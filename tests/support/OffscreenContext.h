#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/render/gles/SdlWindow.h"

namespace test_support {

// A tiny offscreen surface with its GL context current, for tests that draw into their own
// framebuffers; null (with a failure) when none opens.
inline std::unique_ptr<platform::render::Window> OpenOffscreenContext() {
  platform::render::WindowOptions options;
  options.width = 16;
  options.height = 16;
  options.offscreen = true;
  auto opened = platform::render::OpenSdlWindow(options);
  EXPECT_TRUE(opened) << opened.error().Text();
  return opened ? std::move(opened).value() : nullptr;
}

}  // namespace test_support
