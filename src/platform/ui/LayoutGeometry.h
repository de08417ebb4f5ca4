#pragma once

#include <glm/vec2.hpp>

#include "platform/ui/LayoutRect.h"

namespace platform::render {
class Screen;
}

namespace platform::ui {

inline constexpr float kLayoutWidth = 1080.0f;
inline constexpr float kLayoutHeight = 1920.0f;

/// Where a rect sits in the reference layout: its own anchored position plus those of every
/// ancestor that has a LayoutRect. There are no anchors or pivots beyond that: the rect is
/// centred on this point.
glm::vec2 LayoutPosition(const LayoutRect& rect);

/// Screen pixels (origin bottom-left) to reference units. One uniform factor,
/// kLayoutHeight / screen height, so a screen of another aspect keeps the layout's height and
/// shows more or less of it sideways; x counts from the left edge.
glm::vec2 ScreenToLayout(const render::Screen& screen, glm::vec2 pixels);
/// The other way: reference units to screen pixels, by screen height / kLayoutHeight.
glm::vec2 LayoutToScreen(const render::Screen& screen, glm::vec2 layout);

/// Whether `layout_point` lies on the rect (edges included). A rect with a negative extent
/// contains nothing.
bool Contains(const LayoutRect& rect, glm::vec2 layout_point);

}  // namespace platform::ui
