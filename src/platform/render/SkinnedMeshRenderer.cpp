#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <utility>

namespace platform::render {

void SkinnedMeshRenderer::SetBlendShapeCount(int count) {
  weights_.resize(static_cast<std::size_t>(std::max(count, 0)), 0.0f);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  return HasShape(index) ? weights_[static_cast<std::size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (HasShape(index)) weights_[static_cast<std::size_t>(index)] = weight;
}

void SkinnedMeshRenderer::SetSharedMaterials(std::vector<const Material*> materials) {
  materials_ = std::move(materials);
}

const Material* SkinnedMeshRenderer::material() const {
  return materials_.empty() ? nullptr : materials_.front();
}

void SkinnedMeshRenderer::SetMaterial(const Material* material) {
  if (materials_.empty()) {
    materials_.push_back(material);
  } else {
    materials_.front() = material;
  }
}

}  // namespace platform::render
