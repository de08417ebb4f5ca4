#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/render/Screen.h"
#include "platform/widgets/LayoutGeometry.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::render::Screen;
using platform::ui::Contains;
using platform::ui::LayoutPosition;
using platform::ui::LayoutRect;
using platform::ui::LayoutToScreen;
using platform::ui::ScreenToLayout;

namespace {

LayoutRect& AddRect(GameObject& object, glm::vec2 position, glm::vec2 size) {
  auto& rect = object.AddComponent<LayoutRect>();
  rect.SetAnchoredPosition(position);
  rect.SetSize(size);
  return rect;
}

TEST(LayoutGeometry, PositionSumsEveryAncestorThatHasARect) {
  Scene scene;
  GameObject& panel = scene.CreateObject("Panel");
  GameObject& group = scene.CreateObject("Group", &panel);  // no rect: adds nothing
  GameObject& row = scene.CreateObject("Row", &group);
  GameObject& cell = scene.CreateObject("Cell", &row);
  AddRect(panel, {500, 900}, {800, 800});
  group.transform().SetPosition({1000, 1000, 0});  // the transform plays no part in the layout
  AddRect(row, {-100, 50}, {600, 100});
  LayoutRect& rect = AddRect(cell, {20, -10}, {40, 60});

  EXPECT_EQ(LayoutPosition(rect), glm::vec2(420, 940));

  // Centred on that position: x in [400, 440], y in [910, 970], edges included.
  struct Case {
    glm::vec2 point;
    bool inside;
  };
  const Case cases[] = {
      {{420, 940}, true},     {{400, 910}, true},     {{440, 970}, true},
      {{399.9f, 940}, false}, {{440.1f, 940}, false}, {{420, 909.9f}, false},
      {{420, 970.1f}, false}, {{20, -10}, false},  // the rect's own offset, not its place
      {{NAN, 940}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Contains(rect, c.point), c.inside) << c.point.x << ", " << c.point.y;
  }
}

TEST(LayoutGeometry, ScreenPixelsScaleByHeightWhateverTheAspect) {
  Scene scene;
  Screen& screen = scene.Service<Screen>();
  EXPECT_EQ(ScreenToLayout(screen, {540, 960}), glm::vec2(540, 960));

  // A tablet, wider than 9:16: the height still maps to 1920, x keeps the same factor.
  screen.SetSize(1536, 2048);
  EXPECT_EQ(ScreenToLayout(screen, {0, 0}), glm::vec2(0, 0));
  EXPECT_EQ(ScreenToLayout(screen, {1536, 2048}), glm::vec2(1440, 1920));
  EXPECT_EQ(ScreenToLayout(screen, {512, 1024}), glm::vec2(480, 960));
  // And back, to within rounding: 2048 / 1920 has no exact float.
  for (const glm::vec2 pixel : {glm::vec2(1536, 2048), glm::vec2(512, 1024)}) {
    const glm::vec2 back = LayoutToScreen(screen, ScreenToLayout(screen, pixel));
    EXPECT_NEAR(back.x, pixel.x, 1e-3f);
    EXPECT_NEAR(back.y, pixel.y, 1e-3f);
  }

  // A tall phone: narrower than the layout.
  screen.SetSize(720, 1600);
  const glm::vec2 corner = ScreenToLayout(screen, {720, 800});
  EXPECT_NEAR(corner.x, 864.0f, 1e-3f);
  EXPECT_NEAR(corner.y, 960.0f, 1e-3f);
  const glm::vec2 back = LayoutToScreen(screen, corner);
  EXPECT_NEAR(back.x, 720.0f, 1e-3f);
  EXPECT_NEAR(back.y, 800.0f, 1e-3f);
}

}  // namespace

namespace {

using platform::ui::ContainsPixel;
using platform::ui::LayoutScale;
using platform::ui::OnScreen;

struct Shape {
  int width, height;
};
// 9:16 twice, 9:20, a 3:4 tablet and a landscape window.
constexpr Shape kShapes[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {1536, 2048}, {1920, 1080}};

TEST(LayoutGeometry, AnAnchoredRectKeepsItsScaledOffsetFromItsPointOfTheScreen) {
  Scene scene;
  Screen& screen = scene.Service<Screen>();
  GameObject& top = scene.CreateObject("Top");
  AddRect(top, {990, 1820}, {120, 120}).SetAnchor({1, 1});
  GameObject& bottom = scene.CreateObject("Bottom");
  AddRect(bottom, {540, 0}, {0, 0}).SetAnchor({0.5f, 0});
  LayoutRect& button = AddRect(scene.CreateObject("Button", &bottom), {-300, 170}, {240, 220});
  GameObject& middle = scene.CreateObject("Middle");
  LayoutRect& window = AddRect(middle, {540, 960}, {1080, 1920});
  for (const Shape shape : kShapes) {
    screen.SetSize(shape.width, shape.height);
    const glm::vec2 size(shape.width, shape.height);
    const float scale = std::min(size.x / 1080, size.y / 1920);
    const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    // 90 and 100 units in from the top right corner.
    const glm::vec2 corner = OnScreen(screen, *top.GetComponent<LayoutRect>()).center;
    EXPECT_NEAR(size.x - corner.x, 90 * scale, 1e-3f) << where;
    EXPECT_NEAR(size.y - corner.y, 100 * scale, 1e-3f) << where;
    // A child without an anchor moves with its parent's: 300 units left of the bottom middle.
    const platform::ui::ScreenRect shown = OnScreen(screen, button);
    EXPECT_NEAR(shown.center.x, size.x / 2 - 300 * scale, 1e-3f) << where;
    EXPECT_NEAR(shown.center.y, 170 * scale, 1e-3f) << where;
    EXPECT_EQ(shown.size, glm::vec2(240, 220) * scale) << where;
    // With no anchor the whole reference sits in the middle, on screen, touching two edges.
    const platform::ui::ScreenRect all = OnScreen(screen, window);
    const glm::vec2 low = all.center - all.size / 2.0f, high = all.center + all.size / 2.0f;
    EXPECT_GE(low.x, -1e-3f) << where;
    EXPECT_GE(low.y, -1e-3f) << where;
    EXPECT_LE(high.x, size.x + 1e-3f) << where;
    EXPECT_LE(high.y, size.y + 1e-3f) << where;
    EXPECT_TRUE(std::abs(low.x) < 1e-3f || std::abs(low.y) < 1e-3f) << where;
    // Its edges are its own, as UiInput sees them.
    EXPECT_TRUE(ContainsPixel(screen, window, low));
    EXPECT_TRUE(ContainsPixel(screen, window, high));
    EXPECT_FALSE(ContainsPixel(screen, window, high + 0.01f));
    EXPECT_FALSE(ContainsPixel(screen, window, {NAN, all.center.y}));
  }
}

// The reference's own shape shows every anchor alike: exactly the layout scaled.
TEST(LayoutGeometry, OnA9To16ScreenEveryAnchorGivesTheSamePicture) {
  Scene scene;
  Screen& screen = scene.Service<Screen>();
  LayoutRect& rect = AddRect(scene.CreateObject("Rect"), {123.5f, 1777.25f}, {80, 60});
  for (const Shape shape : {Shape{540, 960}, Shape{1080, 1920}, Shape{2160, 3840}}) {
    screen.SetSize(shape.width, shape.height);
    const float scale = static_cast<float>(shape.width) / 1080;
    for (const glm::vec2 anchor :
         {glm::vec2(0), glm::vec2(1), glm::vec2(0.5f, 1), glm::vec2(1, 0)}) {
      for (const LayoutScale mode : {LayoutScale::kSafeArea, LayoutScale::kHeight}) {
        rect.SetAnchor(anchor, mode);
        EXPECT_EQ(OnScreen(screen, rect).center, glm::vec2(123.5f, 1777.25f) * scale)
            << shape.width << " " << anchor.x << "," << anchor.y;
      }
    }
  }
}

// What the tutorial's finger needs: a screen point read by ScreenToLayout and put in a rect
// with this anchor shows on that point again, on any shape.
TEST(LayoutGeometry, AHeightScaledRectFromTheBottomLeftShowsWhereScreenToLayoutRead) {
  Scene scene;
  Screen& screen = scene.Service<Screen>();
  GameObject& canvas = scene.CreateObject("Canvas");
  AddRect(canvas, {0, 0}, {1080, 1920});
  LayoutRect& finger = AddRect(scene.CreateObject("Finger", &canvas), {0, 0}, {100, 100});
  finger.SetAnchor({0, 0}, LayoutScale::kHeight);
  for (const Shape shape : kShapes) {
    screen.SetSize(shape.width, shape.height);
    for (const glm::vec2 pixel : {glm::vec2(0, 0), glm::vec2(shape.width, shape.height) * 0.37f,
                                  glm::vec2(shape.width, shape.height)}) {
      finger.SetAnchoredPosition(ScreenToLayout(screen, pixel));
      const glm::vec2 shown = OnScreen(screen, finger).center;
      EXPECT_NEAR(shown.x, pixel.x, 1e-2f) << shape.width << "x" << shape.height;
      EXPECT_NEAR(shown.y, pixel.y, 1e-2f) << shape.width << "x" << shape.height;
    }
  }
}

}  // namespace
