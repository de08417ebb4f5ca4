#pragma once

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/render/DrawSlot.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform::render {

/// The unit shapes a MeshRenderer can stand for, each one board unit across and centred on its
/// object, scaled by the object's transform: a box and a sphere span [-0.5, 0.5] on every axis, a
/// capsule y in [-1, 1], a disc and a quad lie flat in the xz plane facing +y.
enum class Primitive { kBox, kSphere, kCapsule, kDisc, kQuad };
inline constexpr int kPrimitiveCount = 5;

/// A plain shape drawn lit with a colour. Stands in for a figure until loaded meshes come, and
/// draws the board and the arena. Costs nothing in a scene that is not drawn.
class MeshRenderer : public core::Behaviour<MeshRenderer> {
 public:
  Primitive primitive = Primitive::kBox;
  glm::vec4 color{1};
  /// 0: lit by the sun; 1: shows its colour at full strength, unlit.
  float emissive = 0;
  /// Breathes between its colour and white, to draw the eye.
  bool pulse = false;
  /// When set, the colour is this mesh's material in `tint_slot` (a figure's skin or hair).
  core::ObjRef<SkinnedMeshRenderer> tint_from;
  int tint_slot = 0;

  /// The colour to draw with now.
  glm::vec4 DrawColor() const;

  /// Kept by the DrawList.
  DrawSlot draw_slot;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

/// A soft dark disc on the ground under its object, `radius` board units at scale 1.
class BlobShadow : public core::Behaviour<BlobShadow> {
 public:
  float radius = 3;
  float ground_height = 0.4f;  // at scale 1, raised with the object

  /// Kept by the DrawList.
  DrawSlot draw_slot;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform::render
