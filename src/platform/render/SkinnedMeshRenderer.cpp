/*
 * Holds what a skinned figure needs to be drawn and keeps it registered with the scene's DrawList
 * from OnEnable to OnDisable. The owner sets materials and, through SetPose, the mesh and joints;
 * a drawing pass reads them back through the getters.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <utility>

#include "platform/core/Scene.h"
#include "platform/render/DrawList.h"

namespace platform::render {

void SkinnedMeshRenderer::SetBlendShapeCount(int count) {
  // The clamp comes before the cast: a negative int would turn into an enormous size_t.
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

void SkinnedMeshRenderer::SetPose(const figure::FigureMesh* mesh,
                                  const std::vector<glm::mat4>& joint_matrices) {
  // The mesh is kept as a bare pointer and not owned, so it has to outlive its use here; the
  // matrices are copied.
  mesh_ = mesh;
  joint_matrices_.assign(joint_matrices.begin(), joint_matrices.end());
}

void SkinnedMeshRenderer::OnEnable() {
  // A scene without a DrawList is accepted: the renderer then registers nowhere.
  if (DrawList* list = scene().FindService<DrawList>()) list->Add(*this);
}

void SkinnedMeshRenderer::OnDisable() {
  if (DrawList* list = scene().FindService<DrawList>()) list->Remove(*this);
}

}  // namespace platform::render
