#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::anim {

/// A named call at a point of a clip, reported through AnimationPlayer::on_clip_event.
struct ClipEvent {
  float time;  // clip seconds
  std::string function;
  int int_parameter = 0;
  // The listener's own number for `function`, given when the clip is made, so listeners tell
  // events apart without comparing names at every fire (0: none given).
  int id = 0;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // clip seconds
  bool loop = false;
  std::vector<ClipEvent> events;
};

/// A clip played with its own speed and events instead of the clip's. The player tells
/// transitions apart by address, so keep each one in one place while it plays.
struct ClipTransition {
  const AnimationClip* clip = nullptr;
  float speed = 1;
  std::vector<ClipEvent> events;
};

/// Where clips come from, by name.
class ClipSource {
 public:
  virtual ~ClipSource() = default;
  virtual const AnimationClip* Find(std::string_view name) const = 0;
};

/// Clips held in memory. Addresses stay valid for the source's lifetime: adding a clip under a
/// name already taken makes Find return the new one but keeps the old one alive for whoever
/// points at it.
class MemoryClipSource : public ClipSource {
 public:
  const AnimationClip& Add(AnimationClip clip);
  const AnimationClip* Find(std::string_view name) const override;
  std::size_t size() const { return by_name_.size(); }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };

  std::vector<std::unique_ptr<AnimationClip>> clips_;
  std::unordered_map<std::string, const AnimationClip*, NameHash, std::equal_to<>> by_name_;
};

}  // namespace platform::anim
