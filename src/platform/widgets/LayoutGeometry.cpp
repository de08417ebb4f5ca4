/*
 * Maps rects of the reference layout to screen pixels and tests points against them. OnScreen
 * combines three things: the summed position from LayoutPosition, the anchor with its scale mode
 * from the nearest rect that has one, and the screen size. ContainsPixel tests against that
 * result, while Contains stays in reference units and ignores anchors.
 */
#include "platform/widgets/LayoutGeometry.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"

namespace platform::ui {

namespace {

constexpr glm::vec2 kLayoutSize{kLayoutWidth, kLayoutHeight};

glm::vec2 SizeOf(const render::Screen& screen) {
  return {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

// Written so that a NaN point falls outside.
bool Within(glm::vec2 point, glm::vec2 center, glm::vec2 size) {
  const glm::vec2 offset = glm::abs(point - center);
  const glm::vec2 half = size * 0.5f;
  return offset.x <= half.x && offset.y <= half.y;
}

// The rect itself or its nearest ancestor rect that has an anchor.
const LayoutRect* AnchorOwner(const LayoutRect& rect) {
  if (rect.anchor()) return &rect;
  // The scale mode is read from the rect found here, so a child follows its parent's anchor and
  // scale together.
  for (const core::GameObject* object = rect.game_object().parent(); object;
       object = object->parent()) {
    const auto* ancestor = object->GetComponent<LayoutRect>();
    if (ancestor && ancestor->anchor()) return ancestor;
  }
  return nullptr;
}

}  // namespace

glm::vec2 LayoutPosition(const LayoutRect& rect) {
  glm::vec2 position = rect.anchored_position();
  for (const core::GameObject* object = rect.game_object().parent(); object;
       object = object->parent()) {
    // An ancestor without a LayoutRect adds nothing, but the walk goes on to those above it.
    if (const auto* ancestor = object->GetComponent<LayoutRect>()) {
      position += ancestor->anchored_position();
    }
  }
  return position;
}

float SafeAreaScale(const render::Screen& screen) {
  // A 1080 x 2400 screen gives fits of 1 and 1.25; the smaller, 1, keeps the width on screen.
  const glm::vec2 fit = SizeOf(screen) / kLayoutSize;
  return std::min(fit.x, fit.y);
}

ScreenRect OnScreen(const render::Screen& screen, const LayoutRect& rect) {
  const LayoutRect* owner = AnchorOwner(rect);
  const glm::vec2 anchor = owner ? *owner->anchor() : kAnchorMiddle;
  const bool by_height = owner && owner->scale() == LayoutScale::kHeight;
  const glm::vec2 size = SizeOf(screen);
  // At 1080 x 2400 the safe-area scale 1 leaves 480 spare pixels in height: a top anchor shifts
  // the rect up by 480, the middle by 240, the bottom by 0.
  const float scale = by_height ? size.y / kLayoutHeight : SafeAreaScale(screen);
  // Grouped so that a 9:16 screen, where the bracket is zero, maps exactly by the scale.
  const glm::vec2 center = LayoutPosition(rect) * scale + anchor * (size - kLayoutSize * scale);
  return {center, rect.size() * scale, scale};
}

bool ContainsPixel(const render::Screen& screen, const LayoutRect& rect, glm::vec2 pixels) {
  const ScreenRect shown = OnScreen(screen, rect);
  return Within(pixels, shown.center, shown.size);
}

glm::vec2 ScreenToLayout(const render::Screen& screen, glm::vec2 pixels) {
  return pixels * (kLayoutHeight / static_cast<float>(screen.height()));
}

glm::vec2 LayoutToScreen(const render::Screen& screen, glm::vec2 layout) {
  return layout * (static_cast<float>(screen.height()) / kLayoutHeight);
}

bool Contains(const LayoutRect& rect, glm::vec2 layout_point) {
  return Within(layout_point, LayoutPosition(rect), rect.size());
}

}  // namespace platform::ui
