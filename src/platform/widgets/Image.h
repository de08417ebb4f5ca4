#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/widgets/Color.h"
#include "platform/widgets/ImageLook.h"

namespace platform::ui {

/// A picture with a tint (whose alpha fades) and a fill amount in [0, 1] for bars.
class Image : public core::Behaviour<Image> {
 public:
  /// Whether the image takes the touches that land on it (UiInput), so a panel's background
  /// keeps them from what lies behind it. Off by default: hints and pictures over the board
  /// let touches through.
  bool raycast_target = false;
  /// A picture the renderer made (a figure's portrait), drawn in the rect under the tint; 0 for
  /// none. Opaque here: only the renderer that made it knows what it is.
  std::uint32_t texture = 0;
  /// How the renderer draws it: the tint fills this shape.
  ImageLook look;

  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }
  float fill_amount() const { return fill_amount_; }
  /// Clamped to [0, 1].
  void SetFillAmount(float amount);

 private:
  Color color_{1.0f};
  float fill_amount_ = 1.0f;
};

}  // namespace platform::ui
