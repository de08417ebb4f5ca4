#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/render/Screen.h"
#include "platform/ui/LayoutGeometry.h"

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
