#pragma once

#include <glm/vec2.hpp>

#include "platform/widgets/LayoutRect.h"

namespace platform::render {
class Screen;
}

namespace platform::ui {

inline constexpr float kLayoutWidth = 1080.0f;
inline constexpr float kLayoutHeight = 1920.0f;

/// Where a rect sits in the reference layout: its own anchored position plus those of every
/// ancestor that has a LayoutRect. The rect is centred on this point.
glm::vec2 LayoutPosition(const LayoutRect& rect);

/// A rect as the screen shows it, in pixels from the bottom-left corner.
struct ScreenRect {
  glm::vec2 center{0.0f};
  glm::vec2 size{0.0f};
  /// The factor from reference units to pixels.
  float scale = 1.0f;
};

/// Reference units to pixels for the layout's anchored rects: the largest uniform factor that
/// keeps the whole 1080 x 1920 reference on screen.
float SafeAreaScale(const render::Screen& screen);

/// Where the screen shows the rect, by its anchor (or its ancestors') and scale mode.
ScreenRect OnScreen(const render::Screen& screen, const LayoutRect& rect);

/// Whether the screen pixel lies on the rect as shown (edges included). A rect with a negative
/// extent contains nothing.
bool ContainsPixel(const render::Screen& screen, const LayoutRect& rect, glm::vec2 pixels);

/// Screen pixels (origin bottom-left) to reference units by the height alone,
/// kLayoutHeight / screen height, x from the left edge: what a rect anchored at the
/// bottom-left corner with LayoutScale::kHeight needs to sit on that pixel.
glm::vec2 ScreenToLayout(const render::Screen& screen, glm::vec2 pixels);
/// The other way: reference units to screen pixels, by screen height / kLayoutHeight.
glm::vec2 LayoutToScreen(const render::Screen& screen, glm::vec2 layout);

/// Whether `layout_point` lies on the rect in reference units (edges included).
bool Contains(const LayoutRect& rect, glm::vec2 layout_point);

}  // namespace platform::ui
