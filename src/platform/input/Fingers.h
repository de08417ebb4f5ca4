#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace platform::input {

class TouchInput;

/// The fingers a window reports by id, kept in the order they came down, so the first finger
/// stays the first touch while others come and go.
class Fingers {
 public:
  void Down(std::int64_t id, glm::vec2 pixel);
  /// Ignored for a finger that is not down.
  void Move(std::int64_t id, glm::vec2 pixel);
  void Up(std::int64_t id);
  void Clear() { fingers_.clear(); }

  int count() const { return static_cast<int>(fingers_.size()); }
  /// Hands every finger to the game's touches.
  void ApplyTo(TouchInput& touches);

 private:
  struct Finger {
    std::int64_t id;
    glm::vec2 pixel;
  };
  Finger* Find(std::int64_t id);

  std::vector<Finger> fingers_;
  std::vector<glm::vec2> scratch_;
};

}  // namespace platform::input
