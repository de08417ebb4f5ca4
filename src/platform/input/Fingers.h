#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace platform::input {

class TouchInput;

/// The fingers a window reports by id, kept in the order they came down, so the first finger
/// stays the first touch while others come and go. A finger that comes down and lifts between
/// two ApplyTo calls (a quick tap inside one frame) is still handed over once, down, and lifts
/// at the next ApplyTo: the game sees every tap.
class Fingers {
 public:
  void Down(std::int64_t id, glm::vec2 pixel);
  /// Ignored for a finger that is not down.
  void Move(std::int64_t id, glm::vec2 pixel);
  void Up(std::int64_t id);
  void Clear() { fingers_.clear(); }

  int count() const { return static_cast<int>(fingers_.size()); }
  /// A quick tap was handed over down and still has to lift: call ApplyTo again next frame.
  bool lifting() const { return lifting_; }
  /// Hands every finger to the game's touches.
  void ApplyTo(TouchInput& touches);

 private:
  struct Finger {
    std::int64_t id;
    glm::vec2 pixel;
    bool fresh = true;    // down since the last ApplyTo
    bool lifted = false;  // lifted while fresh: lifts after it was handed over
  };
  Finger* Find(std::int64_t id);

  std::vector<Finger> fingers_;
  std::vector<glm::vec2> scratch_;
  bool lifting_ = false;
};

}  // namespace platform::input
