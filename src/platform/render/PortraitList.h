#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}
namespace platform::figure {
struct FigureAsset;
struct FigureClip;
struct FigureMesh;
}  // namespace platform::figure

namespace platform::render {

/// One of a figure's meshes as a portrait shows it.
struct PortraitMesh {
  const figure::FigureMesh* mesh = nullptr;
  std::vector<float> weights;     // blend-shape view weights (0 to 100), by shape
  std::vector<glm::vec4> colors;  // by material slot
};

/// A figure in one pose: the meshes it shows, at `time` of `clip` (null: the rest pose).
struct PortraitLook {
  const figure::FigureAsset* figure = nullptr;
  std::vector<PortraitMesh> meshes;
  const figure::FigureClip* clip = nullptr;
  float time = 0;
};

/// Which portrait: the figure and the look it wears, as the asker tells them apart.
struct PortraitKey {
  const void* figure = nullptr;
  const void* look = nullptr;
  bool operator==(const PortraitKey&) const = default;
};

/// The portraits a drawn scene asks for and, once the renderer has drawn them, their textures.
/// Each is drawn once and kept; a scene without this service asks for none (headless).
class PortraitList : public core::SceneSystem {
 public:
  struct Entry {
    PortraitKey key;
    PortraitLook look;
    std::uint32_t texture = 0;  // the renderer's; 0 while not drawn
    bool failed = false;        // the renderer could not draw it: not asked again
  };

  explicit PortraitList(core::Scene&) {}

  /// The texture of `key`'s portrait, 0 while it is not drawn. Null when never asked for.
  const Entry* Find(const PortraitKey& key) const;
  /// Asks for `key`'s portrait in `look`, unless it was asked for already.
  void Ask(const PortraitKey& key, PortraitLook look);

  /// For the renderer: the portraits asked for, drawn or not.
  std::vector<Entry>& entries() { return entries_; }
  /// Whether some portrait waits to be drawn.
  bool pending() const { return pending_; }
  void set_pending(bool pending) { pending_ = pending; }
  /// Fired by the renderer once it drew what was waiting, before the frame that shows it.
  core::Event<>& on_drawn() { return on_drawn_; }

  void Run(core::FramePhase) override {}

 private:
  std::vector<Entry> entries_;  // a handful: found by a scan
  bool pending_ = false;
  core::Event<> on_drawn_;
};

}  // namespace platform::render
