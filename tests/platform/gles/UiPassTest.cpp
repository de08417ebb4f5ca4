#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/gles/SdlWindow.h"
#include "platform/gles/TextPass.h"
#include "platform/gles/UiPass.h"
#include "platform/render/FontSet.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/TextList.h"
#include "platform/widgets/Toggle.h"
#include "support/OffscreenContext.h"

namespace platform::render {
namespace {

constexpr int kWidth = 108;
constexpr int kHeight = 192;  // a tenth of the reference layout: a pixel is ten units

using Pixel = std::array<std::uint8_t, 4>;

bool Near(const Pixel& pixel, const Pixel& expected, int tolerance = 12) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(pixel[i] - expected[i]) > tolerance) return false;
  }
  return true;
}

std::string Text(const Pixel& p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// One offscreen context, the pass, and an interface tree under a canvas root.
class UiPassTest : public test_support::OffscreenSuite<kWidth, kHeight> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_);
    pass_ = std::make_unique<UiPass>();
    ASSERT_TRUE(pass_->Build());
    scene_.Service<Screen>().SetSize(kWidth, kHeight);
    scene_.Service<ui::TextList>().set_fonts(fonts_.get());
    canvas_ = &Rect(nullptr, {0, 0}, {1080, 1920});
  }
  void TearDown() override {
    pass_.reset();
    if (!textures_.empty())
      glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  }

  core::GameObject& Rect(core::GameObject* parent, glm::vec2 at, glm::vec2 size) {
    core::GameObject& object = scene_.CreateObject("Rect", parent);
    auto& rect = object.AddComponent<ui::LayoutRect>();
    rect.SetAnchoredPosition(at);
    rect.SetSize(size);
    return object;
  }
  ui::Image& Panel(core::GameObject* parent, glm::vec2 at, glm::vec2 size, ui::Color color) {
    auto& image = Rect(parent, at, size).AddComponent<ui::Image>();
    image.SetColor(color);
    return image;
  }
  ui::TextLabel& Bullet(core::GameObject* parent, glm::vec2 at, ui::Color color) {
    auto& label = Rect(parent, at, {100, 100}).AddComponent<ui::TextLabel>();
    label.SetText("\u2022");  // solid round its middle
    label.size = 400;
    label.SetColor(color);
    return label;
  }
  // A 1 x 2 picture: its bottom row (row 0) `bottom`, its top row `top`.
  GLuint Picture(Pixel bottom, Pixel top) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    textures_.push_back(texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::array<std::uint8_t, 8> texels = {bottom[0], bottom[1], bottom[2], bottom[3],
                                                top[0],    top[1],    top[2],    top[3]};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
  }

  int Draw() {
    scene_.Begin();
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TextPass text;
    EXPECT_TRUE(text.Build());
    return pass_->Draw(scene_, scene_.Service<Screen>(), fonts_.get(), text);
  }
  static Pixel At(glm::vec2 layout) {
    Pixel pixel{};
    glReadPixels(static_cast<int>(layout.x / 10), static_cast<int>(layout.y / 10), 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  std::unique_ptr<UiPass> pass_;
  core::Scene scene_;
  core::GameObject* canvas_ = nullptr;
  std::vector<GLuint> textures_;
};

const Pixel kBackground{0, 0, 255, 255};
const Pixel kRed{255, 0, 0, 255};
const Pixel kGreen{0, 255, 0, 255};
const Pixel kWhite{255, 255, 255, 255};

// Shapes and texts interleave in scene order in one draw (into the layer, then one laying it
// over the frame): a later window covers an earlier label, and the window's own label lies over
// the window.
TEST_F(UiPassTest, ShapesAndTextsLayerInSceneOrderInOneDraw) {
  Bullet(canvas_, {300, 1000}, {1, 0, 0, 1});
  ui::Image& window = Panel(canvas_, {300, 1000}, {400, 400}, {0, 1, 0, 1});
  Bullet(&window.game_object(), {0, -600}, {1, 1, 1, 1});  // under the window, at y 400
  Bullet(&window.game_object(), {200, 0}, {1, 1, 1, 1});   // on the window's right edge
  Bullet(canvas_, {800, 1500}, {1, 0, 0, 1});
  EXPECT_EQ(Draw(), 2);
  EXPECT_TRUE(Near(At({300, 1000}), kGreen)) << Text(At({300, 1000}));
  EXPECT_TRUE(Near(At({500, 1000}), kWhite)) << Text(At({500, 1000}));
  EXPECT_TRUE(Near(At({300, 400}), kWhite)) << Text(At({300, 400}));
  EXPECT_TRUE(Near(At({800, 1500}), kRed)) << Text(At({800, 1500}));
}

TEST_F(UiPassTest, HiddenObjectsAndWorldRootsDrawNothing) {
  Panel(canvas_, {300, 1000}, {400, 400}, {1, 0, 0, 1}).game_object().SetActive(false);
  Panel(canvas_, {800, 1000}, {400, 400}, {1, 0, 0, 1}).set_enabled(false);
  // A root without a rect is the world's: its rects are not interface.
  core::GameObject& world = scene_.CreateObject("World");
  Panel(&world, {540, 400}, {400, 400}, {1, 0, 0, 1});
  EXPECT_EQ(Draw(), 0);
  for (const glm::vec2 at : {glm::vec2(300, 1000), glm::vec2(800, 1000), glm::vec2(540, 400)}) {
    EXPECT_TRUE(Near(At(at), kBackground)) << Text(At(at));
  }
}

// A rounded panel keeps its corners clear, its rim inside its edge, and a bar fills from its left.
TEST_F(UiPassTest, RoundedPanelsOutlinesAndFills) {
  ui::Image& rounded = Panel(canvas_, {300, 1400}, {400, 400}, {1, 0, 0, 1});
  rounded.look.corner_radius = 150;
  rounded.look.outline = {1, 1, 1, 1};
  rounded.look.outline_width = 40;
  ui::Image& bar = Panel(canvas_, {540, 800}, {800, 100}, {0, 1, 0, 1});
  bar.SetFillAmount(0.5f);
  ui::Image& dial = Panel(canvas_, {540, 300}, {400, 400}, {1, 0, 0, 1});
  dial.look.fill_method = ui::FillMethod::kRadial;
  dial.SetFillAmount(0.25f);
  Draw();
  struct Case {
    glm::vec2 at;
    Pixel expected;
    const char* what;
  } cases[] = {
      {{300, 1400}, kRed, "panel middle"},
      {{115, 1585}, kBackground, "rounded corner"},
      {{300, 1585}, kWhite, "rim"},
      {{200, 800}, kGreen, "bar's filled left"},
      {{880, 800}, kBackground, "bar's empty right"},
      {{640, 400}, kRed, "dial's first quarter"},
      {{440, 200}, kBackground, "dial's third quarter"},
      {{640, 200}, kBackground, "dial's second quarter"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(At(c.at), c.expected)) << c.what << ": " << Text(At(c.at));
}

// A picture fills its rect, row 0 at the bottom, under the tint; without one a placeholder shows.
TEST_F(UiPassTest, PicturesStretchUnderTheTintAndPlaceholdersStandIn) {
  ui::Image& picture = Panel(canvas_, {300, 1000}, {400, 800}, {1, 1, 0, 1});
  picture.texture = Picture({255, 255, 255, 255}, {0, 255, 0, 255});
  ui::Image& waiting = Panel(canvas_, {800, 1000}, {300, 300}, {1, 1, 1, 1});
  waiting.look.placeholder = true;
  waiting.look.placeholder_tile = {1, 0, 0, 1};
  waiting.look.placeholder_icon = ui::Shape::kPlus;
  waiting.look.placeholder_color = {1, 1, 1, 1};
  Draw();
  EXPECT_TRUE(Near(At({300, 700}), {255, 255, 0, 255})) << Text(At({300, 700}));
  EXPECT_TRUE(Near(At({300, 1300}), kGreen)) << Text(At({300, 1300}));
  EXPECT_TRUE(Near(At({800, 1000}), kWhite)) << Text(At({800, 1000}));  // the plus's middle
  EXPECT_TRUE(Near(At({700, 1100}), kRed)) << Text(At({700, 1100}));    // beside it
}

// More pictures than the slots of one batch take another draw, and the order still holds.
TEST_F(UiPassTest, PicturesBeyondTheSlotsStartAnotherDraw) {
  for (int i = 0; i <= UiPass::kPictureSlots; ++i) {
    const float x = 90.0f + 150.0f * static_cast<float>(i);
    Panel(canvas_, {x, 1000}, {100, 100}, {1, 1, 1, 1}).texture = Picture(kRed, kRed);
  }
  Panel(canvas_, {540, 1000}, {1080, 40}, {0, 1, 0, 1});  // across them all, after them all
  EXPECT_EQ(Draw(), 3);
  EXPECT_TRUE(Near(At({840, 1035}), kRed)) << Text(At({840, 1035}));
  EXPECT_TRUE(Near(At({840, 1000}), kGreen)) << Text(At({840, 1000}));
}

// An interface that stands still is laid from what the last frame drew, in one draw; any change
// (a colour, a place) draws it anew, and where it no longer is the frame shows through.
TEST_F(UiPassTest, AStillInterfaceIsLaidAgainUntilItChanges) {
  ui::Image& panel = Panel(canvas_, {300, 1000}, {200, 200}, {1, 0, 0, 1});
  Bullet(canvas_, {800, 500}, {1, 1, 1, 1});
  EXPECT_EQ(Draw(), 2);
  EXPECT_EQ(Draw(), 1);
  EXPECT_TRUE(Near(At({300, 1000}), kRed)) << Text(At({300, 1000}));
  EXPECT_TRUE(Near(At({800, 500}), kWhite)) << Text(At({800, 500}));
  EXPECT_TRUE(Near(At({600, 1500}), kBackground)) << Text(At({600, 1500}));

  panel.SetColor({0, 1, 0, 1});
  EXPECT_EQ(Draw(), 2);
  EXPECT_TRUE(Near(At({300, 1000}), kGreen)) << Text(At({300, 1000}));

  panel.game_object().GetComponent<ui::LayoutRect>()->SetAnchoredPosition({700, 1500});
  EXPECT_EQ(Draw(), 2);
  EXPECT_TRUE(Near(At({300, 1000}), kBackground)) << Text(At({300, 1000}));
  EXPECT_TRUE(Near(At({700, 1500}), kGreen)) << Text(At({700, 1500}));
  EXPECT_TRUE(Near(At({800, 500}), kWhite)) << Text(At({800, 500}));
}

// A held button is darker and drawn at its transform's scale, a disabled one grey, and so is a
// toggle that is off.
TEST_F(UiPassTest, ButtonsShowHeldAndDisabledTogglesTheirState) {
  ui::Image& idle = Panel(canvas_, {200, 1000}, {300, 300}, {1, 0.5f, 0, 1});
  idle.game_object().AddComponent<ui::Button>();
  ui::Image& held = Panel(canvas_, {540, 1000}, {300, 300}, {1, 0.5f, 0, 1});
  auto& button = held.game_object().AddComponent<ui::Button>();
  button.Press();
  held.transform().SetLocalScale(glm::vec3(0.5f));
  ui::Image& off = Panel(canvas_, {880, 1000}, {300, 300}, {1, 0.5f, 0, 1});
  off.game_object().AddComponent<ui::Button>().interactable = false;
  Panel(canvas_, {200, 500}, {300, 300}, {1, 0.5f, 0, 1}).game_object().AddComponent<ui::Toggle>();
  ui::Image& on = Panel(canvas_, {540, 500}, {300, 300}, {1, 0.5f, 0, 1});
  on.game_object().AddComponent<ui::Toggle>().SetIsOn(true);
  Draw();
  EXPECT_LT(std::abs(At({200, 500})[0] - At({200, 500})[2]), 120) << Text(At({200, 500}));
  EXPECT_TRUE(Near(At({540, 500}), {255, 128, 0, 255})) << Text(At({540, 500}));
  const Pixel normal = At({200, 1000});
  const Pixel pressed = At({540, 1000});
  const Pixel grey = At({880, 1000});
  EXPECT_TRUE(Near(normal, {255, 128, 0, 255})) << Text(normal);
  EXPECT_LT(pressed[0], normal[0] - 25) << Text(pressed);
  EXPECT_TRUE(Near(At({660, 1000}), kBackground)) << "shrunk: " << Text(At({660, 1000}));
  EXPECT_LT(std::abs(grey[0] - grey[2]), 12) << Text(grey);
}

}  // namespace
}  // namespace platform::render
