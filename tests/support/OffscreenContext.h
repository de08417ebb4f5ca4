#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/render/gles/SdlWindow.h"

namespace test_support {

// An offscreen surface with its GL context current (tiny by default, for tests that draw into
// their own framebuffers); null (with a failure) when none opens.
inline std::unique_ptr<platform::render::Window> OpenOffscreenContext(int width = 16,
                                                                      int height = 16) {
  platform::render::WindowOptions options;
  options.width = width;
  options.height = height;
  options.offscreen = true;
  auto opened = platform::render::OpenSdlWindow(options);
  EXPECT_TRUE(opened) << opened.error().Text();
  return opened ? std::move(opened).value() : nullptr;
}

}  // namespace test_support
