/*
 * Writes colours, rims, shadows and gloss into an image's or label's look. The functions keep no
 * state and set just the fields they name, so whatever an earlier call left in the other fields
 * stays.
 */
#include "scene/HudLooks.h"

#include "platform/widgets/Image.h"
#include "platform/widgets/TextLabel.h"

namespace scene {

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Shape;
using platform::ui::TextLabel;

namespace {
const Color kShadow{0.05f, 0.02f, 0.12f, 0.45f};
}  // namespace

void StyleButtonFace(Image& image, Color color, float radius) {
  image.SetColor(color);
  image.look.corner_radius = radius;
  image.look.outline = hud_colors::kInk;
  image.look.outline_width = 6;
  image.look.shadow = kShadow;
  image.look.shadow_offset = {0, -10};
  image.look.shadow_softness = 8;
  image.look.gloss = 0.8f;
}

void StyleWindow(Image& image) {
  image.SetColor(hud_colors::kWindow);
  image.look.corner_radius = 56;
  image.look.outline = hud_colors::kWindowRim;
  image.look.outline_width = 10;
  image.look.shadow = {0, 0, 0, 0.5f};
  image.look.shadow_offset = {0, -16};
  image.look.shadow_softness = 30;
  image.look.scrim = {0.06f, 0.03f, 0.14f, 0.5f};
  image.look.gloss = 0.25f;
}

// Touches colour and radius only: an image that went through StyleButtonFace before would keep its
// rim, shadow and gloss, so start from a fresh image.
void StyleFlat(Image& image, Color color, float radius) {
  image.SetColor(color);
  image.look.corner_radius = radius;
}

void StyleIcon(Image& image, Shape shape, Color fill, float rim) {
  image.SetColor(fill);
  image.look.shape = shape;
  image.look.outline = hud_colors::kInk;
  image.look.outline_width = rim;
}

// The outline and shadow figures stay the same whatever `size` is.
void StyleText(TextLabel& label, float size, Color color) {
  label.size = size;
  label.face = platform::render::FontFace::kBlack;
  label.SetColor(color);
  label.style.outline = hud_colors::kInk;
  label.style.outline_width = 0.12f;
  label.style.shadow = {0.05f, 0.02f, 0.1f, 0.55f};
  label.style.shadow_offset = {0.0f, -0.07f};
  label.style.shadow_softness = 0.05f;
}

// Leaves label.style alone, so a label styled by StyleText first would keep its outline and
// shadow.
void StyleInk(TextLabel& label, float size) {
  label.size = size;
  label.face = platform::render::FontFace::kBold;
  label.SetColor(hud_colors::kInk);
}

}  // namespace scene
