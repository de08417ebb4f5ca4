#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gles/SdlWindow.h"
#include "platform/render/FontSet.h"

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

// A suite that draws: one offscreen context of kWidth x kHeight and the shipped fonts, opened
// once for all its tests.
template <int kWidth, int kHeight>
class OffscreenSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto loaded = platform::render::FontSet::Load(MB_ASSETS_DIR "/fonts");
    ASSERT_TRUE(loaded) << loaded.error().Text();
    fonts_ = std::move(loaded).value();
    window_ = OpenOffscreenContext(kWidth, kHeight);
  }
  static void TearDownTestSuite() {
    window_.reset();
    fonts_.reset();
  }

  static inline std::unique_ptr<platform::render::FontSet> fonts_;
  static inline std::unique_ptr<platform::render::Window> window_;
};

}  // namespace test_support
