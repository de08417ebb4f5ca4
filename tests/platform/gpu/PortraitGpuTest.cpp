// Figures' portraits drawn into textures: every player body at every level read back and judged
// as a picture (something drawn, framed, on a clear background, lit), saved side by side for a
// look; and a drawn game handing the shop's buttons their textures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "game/field/KRU_Field.h"
#include "game/flow/Names.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/gles/GlRenderer.h"
#include "platform/gles/PortraitPass.h"
#include "platform/gles/SkinnedPass.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/PortraitList.h"
#include "platform/render/RgbaImage.h"
#include "platform/widgets/Image.h"
#include "scene/Content.h"
#include "scene/FigurePortrait.h"
#include "scene/FigureSet.h"
#include "scene/GameSession.h"
#include "support/LoadedContent.h"
#include "support/OffscreenContext.h"

namespace {

using platform::render::PortraitPass;
using platform::render::RgbaImage;

constexpr int kSize = PortraitPass::kSize;

// Rows as the texture holds them: row 0 at the bottom.
RgbaImage ReadTexture(GLuint texture) {
  // OpenGL ES cannot read a texture back directly, so it is attached to a temporary framebuffer
  // and read from there. The texture must be kSize on both sides.
  GLuint buffer = 0;
  glGenFramebuffers(1, &buffer);
  glBindFramebuffer(GL_FRAMEBUFFER, buffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  RgbaImage image{kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 4)};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // Leaves framebuffer 0 bound, not whatever was bound before the call.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &buffer);
  return image;
}

// A pixel counts as opaque here from alpha 128 up; corner_alpha alone keeps the raw value from 0
// to 255, so it also shows a faint background.
struct Coverage {
  double filled = 0;                    // share of opaque pixels
  double top = 0, left = 0, right = 0;  // share of each edge's pixels that are opaque
  double bottom = 0;
  double brightness = 0;  // mean of the opaque pixels' channels, 0 to 1
  int corner_alpha = 0;   // the most opaque of the four corners
};

// Walks the whole picture once for area and brightness, then the four edges in a single loop. That
// loop runs to the width for the left and right edges too, so the picture must be square.
Coverage Measure(const RgbaImage& image) {
  const auto alpha = [&](int x, int y) { return image.pixels[(y * image.width + x) * 4 + 3]; };
  Coverage c;
  double sum = 0;
  int opaque = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (alpha(x, y) < 128) continue;
      ++opaque;
      const std::uint8_t* p = &image.pixels[(y * image.width + x) * 4];
      // A white pixel adds 1, and one of (255, 128, 0) adds 383 / 765, about 0.5.
      sum += (p[0] + p[1] + p[2]) / (3 * 255.0);
    }
  }
  const double n = static_cast<double>(image.width);
  for (int i = 0; i < image.width; ++i) {
    c.bottom += alpha(i, 0) >= 128 ? 1 / n : 0;
    c.top += alpha(i, image.height - 1) >= 128 ? 1 / n : 0;
    c.left += alpha(0, i) >= 128 ? 1 / n : 0;
    c.right += alpha(image.width - 1, i) >= 128 ? 1 / n : 0;
  }
  c.filled = opaque / (n * image.height);
  // With no opaque pixel there is no mean to take, and the brightness stays 0.
  c.brightness = opaque ? sum / opaque : 0;
  c.corner_alpha = std::max({alpha(0, 0), alpha(image.width - 1, 0), alpha(0, image.height - 1),
                             alpha(image.width - 1, image.height - 1)});
  return c;
}

// Pictures in a grid, top-down rows for a PNG, on a checkerboard that shows what is clear.
RgbaImage Montage(const std::vector<std::vector<RgbaImage>>& rows) {
  // The first row sets the width, so there must be at least one row and none longer than the
  // first. Cells missing from a shorter row stay at zero, which is fully clear.
  const int columns = static_cast<int>(rows.front().size());
  RgbaImage out{columns * kSize, static_cast<int>(rows.size()) * kSize, {}};
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t k = 0; k < rows[r].size(); ++k) {
      const RgbaImage& picture = rows[r][k];
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          // The pictures have their bottom row first and a PNG its top row, so output row 0 takes
          // source row kSize - 1.
          const std::uint8_t* p = &picture.pixels[((kSize - 1 - y) * kSize + x) * 4];
          const int ox = static_cast<int>(k) * kSize + x;
          const int oy = static_cast<int>(r) * kSize + y;
          std::uint8_t* o = &out.pixels[(static_cast<std::size_t>(oy) * out.width + ox) * 4];
          const float back = ((x / 16 + y / 16) % 2) ? 0.55f : 0.75f;
          const float a = p[3] / 255.0f;
          for (int ch = 0; ch < 3; ++ch) {
            // Ordinary blending over squares 16 pixels wide: a channel of 200 at half alpha over
            // the lighter square gives 200 * 0.5 + 191.25 * 0.5, stored as 195.
            o[ch] = static_cast<std::uint8_t>(p[ch] * a + back * 255 * (1 - a));
          }
          o[3] = 255;
        }
      }
    }
  }
  return out;
}

// Opens a GL context and loads the shipped content and figures afresh for each test. A failed
// ASSERT in SetUp skips the test body but still runs TearDown, which copes with members that were
// not set.
class PortraitGpu : public testing::Test {
 protected:
  void SetUp() override {
    window_ = test_support::OpenOffscreenContext();
    ASSERT_TRUE(window_);
    content_ = test_support::LoadedContent(MB_ASSETS_DIR);
    auto figures = scene::LoadFigures(MB_FIGURES_DIR, *content_);
    ASSERT_TRUE(figures) << figures.error().Text();
    figures_ = std::move(figures).value();
  }
  // The passes and sessions are locals of the test bodies, so they are gone by now, while the
  // context they drew with was still open.
  void TearDown() override {
    figures_.reset();
    window_.reset();
  }

  // The texture the session's list holds for player body `type` in its look at `level`.
  std::uint32_t TextureOf(scene::GameSession& session, int type, int level) const {
    // Gives 0 when there is no list, no entry for the key, or an entry that has no texture yet.
    const auto* list = session.scene().FindService<platform::render::PortraitList>();
    // The preset has to come from the session's own content: the fixture's content_ is a separate
    // load, and its presets live at other addresses.
    const auto& stats = session.content().player.bodies[static_cast<std::size_t>(type)].stats;
    const platform::render::PortraitKey key{figures_->Find(false, static_cast<std::size_t>(type)),
                                            stats[static_cast<std::size_t>(level)].woman_preset};
    const auto* entry = list ? list->Find(key) : nullptr;
    return entry ? entry->texture : 0;
  }

  std::unique_ptr<platform::render::Window> window_;
  std::unique_ptr<scene::Content> content_;
  std::unique_ptr<scene::FigureSet> figures_;
};

TEST_F(PortraitGpu, EveryBodyAtEveryLevelIsFramedLitAndOnAClearBackground) {
  platform::render::SkinnedPass skinned;
  ASSERT_TRUE(skinned.Build());
  PortraitPass pass;
  const auto built = pass.Build();
  ASSERT_TRUE(built) << built.error().Text();

  std::vector<std::vector<RgbaImage>> rows;
  const auto& bodies = content_->player.bodies;
  for (std::size_t type = 0; type < bodies.size(); ++type) {
    auto& row = rows.emplace_back();
    for (std::size_t level = 0; level < bodies[type].stats.size(); ++level) {
      SCOPED_TRACE("body " + std::to_string(type) + " level " + std::to_string(level));
      const auto* preset = bodies[type].stats[level].woman_preset;
      ASSERT_NE(preset, nullptr);
      const auto look = scene::WomanPortraitLook(*figures_->Find(false, type), *preset);
      const GLuint texture = pass.Draw(look, skinned);
      ASSERT_NE(texture, 0u);
      // Asked after each draw, so that an error is reported under the body and level that caused
      // it.
      ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      row.push_back(ReadTexture(texture));
      const Coverage c = Measure(row.back());
      EXPECT_GT(c.filled, 0.25) << "the figure is small in its picture";
      EXPECT_LT(c.filled, 0.7);
      EXPECT_EQ(c.top, 0) << "the head is cut";
      EXPECT_EQ(c.left, 0);
      EXPECT_EQ(c.right, 0);
      // Cut below the hips on purpose, through the legs only.
      EXPECT_GT(c.bottom, 0.05);
      EXPECT_LT(c.bottom, 0.5);
      EXPECT_EQ(c.corner_alpha, 0) << "the background is not clear";
      EXPECT_GT(c.brightness, 0.3) << "too dark";
    }
  }
  // One texture for each body and level drawn above. The number is tied to the shipped content and
  // changes when a body or a level is added.
  EXPECT_EQ(pass.texture_count(), 16);
  const std::string montage = std::string(MB_BUILD_DIR) + "/portraits.png";
  ASSERT_TRUE(platform::render::WritePng(montage, Montage(rows)));
  std::printf("portraits: %s\n", montage.c_str());
}

TEST_F(PortraitGpu, AListedPortraitIsDrawnOnceAndANothingLookNever) {
  platform::render::SkinnedPass skinned;
  ASSERT_TRUE(skinned.Build());
  PortraitPass pass;
  ASSERT_TRUE(pass.Build());
  platform::core::Scene scene;
  auto& list = scene.Service<platform::render::PortraitList>();
  const auto* preset = content_->player.bodies[0].stats[0].woman_preset;
  const auto* figure = figures_->Find(false, 0);
  list.Ask({figure, preset}, scene::WomanPortraitLook(*figure, *preset));
  list.Ask({figure, preset}, scene::WomanPortraitLook(*figure, *preset));
  list.Ask({figure, nullptr}, {});  // no figure: nothing to draw
  ASSERT_EQ(list.entries().size(), 2u);
  struct Listener {
    int told = 0;
    void Drawn() { ++told; }
  } listener;
  list.on_drawn().Add(&listener, &Listener::Drawn);
  for (int serve = 0; serve < 2; ++serve) pass.Serve(list, skinned);
  EXPECT_FALSE(list.pending());
  EXPECT_NE(list.Find({figure, preset})->texture, 0u);
  EXPECT_EQ(list.Find({figure, nullptr})->texture, 0u);
  EXPECT_TRUE(list.Find({figure, nullptr})->failed);
  EXPECT_EQ(pass.texture_count(), 1);
  EXPECT_EQ(listener.told, 1) << "told once, when something was waiting";
  list.on_drawn().Remove(&listener, &Listener::Drawn);
}

// Past the tutorial the shop shows: each of its buttons has its body's portrait at the level a
// purchase gives from the first frame on, never a stand-in; the card's hidden pictures ask for
// nothing until they show, and then have theirs in that frame.
TEST_F(PortraitGpu, ADrawnGameHandsTheShopsButtonsTheirPortraits) {
  platform::prefs::MemoryPrefStore prefs;
  prefs.SetInt("KRU_merge_096__tutor", 7);
  scene::SessionOptions options;
  options.drawn = true;
  options.figures = figures_.get();
  const int bodies = static_cast<int>(content_->player.bodies.size());
  scene::GameSession session(test_support::LoadedContent(MB_ASSETS_DIR), prefs, options);
  auto& renderer = session.scene().Service<platform::render::GlRenderer>();
  ASSERT_TRUE(renderer.status()) << renderer.status().error().Text();
  session.Step(1.0f / 60);
  for (int type = 0; type < bodies; ++type) {
    SCOPED_TRACE(names::BuyButton(type));
    auto* portrait =
        session.scene().Find("HUD/Shop/" + names::BuyButton(type) + "/" + names::kPortrait);
    ASSERT_NE(portrait, nullptr);
    const auto* image = portrait->GetComponent<platform::ui::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->texture, 0u);
    EXPECT_TRUE(glIsTexture(image->texture));
    EXPECT_EQ(image->texture, TextureOf(session, type, KRU_Field::kBornLevel));
  }
  EXPECT_EQ(renderer.portraits().texture_count(), bodies);

  // A card shown: its picture, at the card's level, once it is on screen.
  auto* card = session.scene().Find("HUD/Cards/Card/" + names::CardPicture(1, 2));
  ASSERT_NE(card, nullptr);
  session.scene().Find("HUD/Cards")->SetActive(true);
  card->SetActive(true);
  session.Step(1.0f / 60);
  const auto* picture = card->GetComponent<platform::ui::Image>();
  EXPECT_NE(picture->texture, 0u);
  EXPECT_EQ(picture->texture, TextureOf(session, 1, 2));
  EXPECT_EQ(renderer.portraits().texture_count(), bodies + 1);
}

}  // namespace
