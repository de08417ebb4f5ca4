#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/gles/SdlWindow.h"
#include "platform/gles/TextPass.h"
#include "platform/render/FontSet.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/TextList.h"
#include "support/OffscreenContext.h"

namespace platform::render {
namespace {

constexpr int kWidth = 108;
constexpr int kHeight = 192;  // a tenth of the reference layout

using Pixel = std::array<std::uint8_t, 4>;

// One offscreen context, a text pass and a scene whose labels it draws.
class TextPassTest : public test_support::OffscreenSuite<kWidth, kHeight> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_);
    pass_ = std::make_unique<TextPass>();
    ASSERT_TRUE(pass_->Build());
    scene_.Service<Screen>().SetSize(kWidth, kHeight);
    scene_.Service<ui::TextList>().set_fonts(fonts_.get());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override { pass_.reset(); }

  ui::TextLabel& Label(glm::vec2 at, ui::TextSpace space) {
    core::GameObject& object = scene_.CreateObject("Label");
    object.AddComponent<ui::LayoutRect>().SetAnchoredPosition(at);
    auto& label = object.AddComponent<ui::TextLabel>();
    label.SetText("\u2022");  // a bullet: solid round its middle
    label.space = space;
    label.size = 400;
    label.SetColor({1, 0, 0, 1});
    return label;
  }

  static Pixel At(int x, int y) {  // y from the bottom
    Pixel pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  std::unique_ptr<TextPass> pass_;
  core::Scene scene_;
};

TEST_F(TextPassTest, ScreenLabelsSitOnTheirLayoutRectsAndWorldLabelsStayOffTheScreen) {
  Label({270, 960}, ui::TextSpace::kScreen);                      // left half, a tenth: x 27
  Label({810, 960}, ui::TextSpace::kWorld);                       // not a screen label
  Label({810, 480}, ui::TextSpace::kScreen).SetAlpha(0);          // faded out
  Label({810, 1440}, ui::TextSpace::kScreen).set_enabled(false);  // not listed
  scene_.Begin();
  EXPECT_EQ(pass_->DrawScreen(scene_.Service<ui::TextList>(), scene_.Service<Screen>()), 1);
  EXPECT_EQ(At(27, 96), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(At(5, 96), (Pixel{0, 0, 255, 255})) << "the bullet is round, not its quad";
  for (const int y : {48, 96, 144}) EXPECT_EQ(At(81, y), (Pixel{0, 0, 255, 255})) << y;
}

// On a screen wider than 9:16 the layout is scaled by the height and a label anchored at the
// top edge keeps its distance from it, in the middle.
TEST_F(TextPassTest, AScreenLabelSitsWhereTheScreenShowsItsRect) {
  scene_.Service<Screen>().SetSize(kWidth, 150);
  glViewport(0, 0, kWidth, 150);
  Label({540, 1820}, ui::TextSpace::kScreen)
      .game_object()
      .GetComponent<ui::LayoutRect>()
      ->SetAnchor(ui::kAnchorTop);
  scene_.Begin();
  EXPECT_EQ(pass_->DrawScreen(scene_.Service<ui::TextList>(), scene_.Service<Screen>()), 1);
  // 100 units below the top at 150 / 1920 pixels a unit.
  EXPECT_EQ(At(54, 142), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(At(42, 142), (Pixel{0, 0, 255, 255})) << "drawn by the height from the left edge";
}

TEST_F(TextPassTest, AWorldLabelIsDrawnAtItsObjectWithTheOutlineAroundTheFill) {
  ui::TextLabel& label = Label({0, 0}, ui::TextSpace::kWorld);
  label.size = 4;
  label.style.outline = {0, 1, 0, 1};
  label.style.outline_width = 0.15f;
  label.transform().SetLocalPosition({3, 0, 0});
  scene_.Begin();
  // The world seen straight on: x -5..5 across the width, y up.
  const glm::mat4 view_projection = glm::ortho(-5.0f, 5.0f, -8.9f, 8.9f, -1.0f, 1.0f);
  EXPECT_EQ(pass_->DrawWorld(scene_.Service<ui::TextList>(), view_projection, {0, 0, -10}), 1);
  const int centre = kWidth * 8 / 10;  // x 3
  EXPECT_EQ(At(centre, kHeight / 2), (Pixel{255, 0, 0, 255}));
  // Leaving the bullet sideways: fill, then the green rim, then the clear colour.
  bool rim = false;
  for (int x = centre; x < kWidth; ++x) rim = rim || At(x, kHeight / 2) == Pixel{0, 255, 0, 255};
  EXPECT_TRUE(rim);
  EXPECT_EQ(At(kWidth / 4, kHeight / 2), (Pixel{0, 0, 255, 255}));
}

}  // namespace
}  // namespace platform::render
