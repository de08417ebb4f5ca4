#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/SceneSystem.h"
#include "platform/physics/ControllerGrid.h"

namespace platform::core {
class Scene;
}

namespace platform::physics {

/// What a CharacterController::Move ran into (a bitmask).
enum class CollisionFlags : std::uint8_t { kNone = 0, kSides = 1, kBelow = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
/// True when `flags` has any bit of `mask`.
constexpr bool HasAny(CollisionFlags flags, CollisionFlags mask) {
  return (flags & mask) != CollisionFlags::kNone;
}

class ControllerRegistry;

/// A fighter's mover: an upright capsule standing on the board (y = 0). Moving, it is stopped by
/// the scene's other enabled controllers, seen from above as circles, and slides round them. The
/// capsule stays upright whatever the object's rotation; its size follows the lossy scale as a
/// CapsuleCollider's does. It only moves through Move and nothing else collides with it.
class CharacterController : public core::Component {
 public:
  CharacterController();
  CharacterController(const CharacterController& other);  // settings only
  ~CharacterController() override;

  std::unique_ptr<core::Component> Clone() const override;

  float radius = 0.5f;
  /// End to end, caps included; below twice the radius the capsule is a sphere.
  float height = 2.0f;
  /// The capsule's centre, local to the object (scaled, never rotated).
  glm::vec3 center{0.0f, 1.0f, 0.0f};

  /// Moves the object's world position by `motion`. The vertical part stops where the capsule's
  /// bottom meets the board; the horizontal part stops at the first controller in the way and
  /// slides along it for the rest. Never ends overlapping a controller it did not overlap
  /// already; one it overlaps can be left but not entered deeper. A disabled controller does
  /// not move.
  CollisionFlags Move(glm::vec3 motion);

  /// Fired at the end of every Move, once per controller touched (run into, or within a
  /// hair's breadth after the move), in the order they were touched.
  core::Event<CharacterController&>& on_controller_hit() { return on_controller_hit_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ControllerRegistry;

  ControllerRegistry* registry_ = nullptr;  // set while enabled
  ControllerGrid::Slot grid_slot_;          // where the registry's grid has it
  std::size_t filed_index_ = 0;             // where the registry's flat list has it
  core::Event<CharacterController&> on_controller_hit_;
  // What each depth of nested moves touched, kept between moves for their capacity; the first
  // depth has room from the start, so a new fighter's first moves allocate nothing.
  std::vector<std::vector<CharacterController*>> touched_;
  std::size_t depth_ = 0;
};

/// The scene's enabled controllers, in the order they were enabled
/// (scene.Service<ControllerRegistry>()). A Move looks for what is in its way in a grid of where
/// the controllers are, so it costs the same in a small crowd and a large one; a small crowd is
/// filed in a flat list instead, which a look over it all beats. Every Move keeps the grid (or
/// list) up to date and every phase of the frame has it rebuilt before the next Move, so a
/// controller placed by hand (a new position or scale, a parent that moved) is found where it
/// is from the next phase on: within the components' updates, only Move places controllers.
/// Those found near where they were filed are then met where they really are.
class ControllerRegistry : public core::SceneSystem {
 public:
  explicit ControllerRegistry(core::Scene& scene);
  ~ControllerRegistry() override;
  ControllerRegistry(const ControllerRegistry&) = delete;
  ControllerRegistry& operator=(const ControllerRegistry&) = delete;

  void Run(core::FramePhase) override { grid_stale_ = true; }

  const std::vector<CharacterController*>& controllers() const { return controllers_; }

 private:
  friend class CharacterController;

  /// A controller seen from above: world x/z of its centre, world radius.
  struct Circle {
    glm::vec2 center;
    float radius;
    CharacterController* controller;
  };

  void Add(CharacterController& controller);
  void Remove(CharacterController& controller);
  /// Files `controller` again where its Move left it.
  void Moved(CharacterController& controller);
  /// Sweeps `mover`, fills `touched` and returns the horizontal displacement.
  glm::vec2 Sweep(const CharacterController& mover, const Circle& start, glm::vec2 motion,
                  std::vector<CharacterController*>& touched);
  void GatherNearby(const CharacterController& mover, const Circle& start, float reach);
  /// The flat list's share of GatherNearby: those filed within `limit`, in enabling order.
  void GatherFiled(const CharacterController& mover, const Circle& start, float reach, float limit);
  /// Appends `other` to nearby_ when its circle comes within `reach` of `start`'s.
  void ConsiderNearby(CharacterController& other, const Circle& start, float reach);
  glm::vec2 FileUnder(const CharacterController& controller);
  void RebuildGrid();

  std::vector<CharacterController*> controllers_;
  std::uint64_t next_order_ = 0;
  ControllerGrid grid_;
  bool grid_stale_ = true;
  bool flat_ = false;  // filed in filed_centers_ (by controllers_' order) rather than the grid
  float max_radius_ = 0.0f;                  // of every controller filed since the rebuild
  std::vector<glm::vec2> filed_centers_;     // where each of controllers_ was filed
  std::vector<ControllerGrid::Entry> near_;  // scratch of GatherNearby, kept for its capacity
  std::vector<Circle> nearby_;               // scratch of Sweep, kept for its capacity
};

}  // namespace platform::physics
