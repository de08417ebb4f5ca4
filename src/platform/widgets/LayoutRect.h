#pragma once

#include <glm/vec2.hpp>
#include <optional>

#include "platform/core/Component.h"

namespace platform::ui {

/// How an anchored rect is scaled onto the screen.
enum class LayoutScale {
  /// By the factor that keeps the whole 1080 x 1920 reference on screen, whatever its shape.
  kSafeArea,
  /// By screen height / 1920, as a screen point converted with ScreenToLayout needs.
  kHeight,
};

/// A rectangle of the 1080 x 1920 reference layout (origin bottom-left): its anchored position
/// is where its pivot sits relative to its anchor point.
///
/// The anchor is a point of the screen in [0, 1]^2: that point of the reference stays on that
/// point of the screen, and the rect keeps its scaled offset from it. A rect without one takes
/// its nearest ancestor's, so children move with their parent; with none at all, the middle.
/// On a 9:16 screen every anchor gives the same picture.
class LayoutRect : public core::Behaviour<LayoutRect> {
 public:
  glm::vec2 anchored_position() const { return anchored_position_; }
  void SetAnchoredPosition(glm::vec2 position) { anchored_position_ = position; }
  glm::vec2 size() const { return size_; }
  void SetSize(glm::vec2 size) { size_ = size; }

  const std::optional<glm::vec2>& anchor() const { return anchor_; }
  LayoutScale scale() const { return scale_; }
  void SetAnchor(glm::vec2 anchor, LayoutScale scale = LayoutScale::kSafeArea) {
    anchor_ = anchor;
    scale_ = scale;
  }

 private:
  glm::vec2 anchored_position_{0.0f};
  glm::vec2 size_{100.0f, 100.0f};
  std::optional<glm::vec2> anchor_;
  LayoutScale scale_ = LayoutScale::kSafeArea;
};

/// Anchors of the screen's edges and middle.
inline constexpr glm::vec2 kAnchorMiddle{0.5f, 0.5f};
inline constexpr glm::vec2 kAnchorTop{0.5f, 1.0f};
inline constexpr glm::vec2 kAnchorTopRight{1.0f, 1.0f};
inline constexpr glm::vec2 kAnchorBottom{0.5f, 0.0f};
inline constexpr glm::vec2 kAnchorBottomLeft{0.0f, 0.0f};

}  // namespace platform::ui
