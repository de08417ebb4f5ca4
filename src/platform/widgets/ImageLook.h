#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

#include "platform/widgets/Color.h"

namespace platform::ui {

/// What an image's rect is filled with: a (rounded) panel, or an icon drawn from its distance
/// field, centred in the rect and as big as its shorter side.
enum class Shape : std::uint8_t {
  kPanel,
  kCoin,
  kGear,
  kSoundOn,
  kSoundOff,
  kClose,
  kHeart,
  kSword,
  kHand,
  kStar,
  kCheck,
  kPlus,
  kMinus,
  kFighter,
};

/// How fill_amount below 1 shows: the left part of the rect, or a clockwise sweep from the top.
enum class FillMethod : std::uint8_t { kHorizontal, kRadial };

/// An image's drawn look; every length is in layout units and shrinks with the rect.
struct ImageLook {
  Shape shape = Shape::kPanel;
  float corner_radius = 0.0f;  // of a panel; clamped to half its shorter side
  Color outline{0.0f, 0.0f, 0.0f, 1.0f};
  float outline_width = 0.0f;            // drawn inside the edge
  Color shadow{0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: none
  glm::vec2 shadow_offset{0.0f, -8.0f};
  float shadow_softness = 10.0f;
  /// Laid over the whole screen just before the image (alpha 0: none), so a window dims what
  /// it opens over.
  Color scrim{0.0f, 0.0f, 0.0f, 0.0f};
  float gloss = 0.0f;      // 0..1: lighter at the top, darker at the bottom
  glm::vec2 offset{0.0f};  // of the drawing from the rect's centre (a hand's tip on its point)
  FillMethod fill_method = FillMethod::kHorizontal;
  /// While the image has no texture: the rect in placeholder_tile instead of the tint, and the
  /// icon over it, so a picture still to come never leaves it empty.
  bool placeholder = false;
  Color placeholder_tile{0.8f, 0.8f, 0.8f, 1.0f};
  Shape placeholder_icon = Shape::kFighter;
  Color placeholder_color{1.0f, 1.0f, 1.0f, 0.9f};
};

}  // namespace platform::ui
