#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace platform::render {

/// A skinned mesh's draw data: blend-shape weights and material slots. Drawn by the renderer.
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

 private:
  bool HasShape(int index) const { return index >= 0 && index < blend_shape_count(); }

  std::vector<float> weights_;
  std::vector<const Material*> materials_;
};

}  // namespace platform::render
