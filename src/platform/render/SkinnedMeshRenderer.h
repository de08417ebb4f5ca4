#pragma once

#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/DrawSlot.h"
#include "platform/render/Material.h"

namespace platform::figure {
struct FigureMesh;
}

namespace platform::render {

/// A skinned mesh's draw data: blend-shape weights, material slots, and the figure mesh with its
/// joint palette (figure space). Drawn by the renderer once it has a mesh.
class SkinnedMeshRenderer : public core::Behaviour<SkinnedMeshRenderer> {
 public:
  int blend_shape_count() const { return static_cast<int>(weights_.size()); }
  /// Keeps the weights of shapes that remain; new shapes start at 0. Negative means 0.
  void SetBlendShapeCount(int count);
  /// 0 for an index outside the count.
  float GetBlendShapeWeight(int index) const;
  /// Not clamped; ignored for an index outside the count.
  void SetBlendShapeWeight(int index, float weight);

  const std::vector<const Material*>& shared_materials() const { return materials_; }
  void SetSharedMaterials(std::vector<const Material*> materials);
  /// Slot 0, or null when there are no slots.
  const Material* material() const;
  /// Replaces slot 0; with no slots, makes one.
  void SetMaterial(const Material* material);

  const figure::FigureMesh* mesh() const { return mesh_; }
  const std::vector<glm::mat4>& joint_matrices() const { return joint_matrices_; }
  /// The mesh to draw (null: none) in the pose of `joint_matrices`; copied into storage kept
  /// from frame to frame.
  void SetPose(const figure::FigureMesh* mesh, const std::vector<glm::mat4>& joint_matrices);

  DrawSlot draw_slot;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool HasShape(int index) const { return index >= 0 && index < blend_shape_count(); }

  std::vector<float> weights_;
  std::vector<const Material*> materials_;
  const figure::FigureMesh* mesh_ = nullptr;
  std::vector<glm::mat4> joint_matrices_;
};

}  // namespace platform::render
