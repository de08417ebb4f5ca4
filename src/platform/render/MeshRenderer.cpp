/*
 * Enters shapes and ground shadows in the scene's DrawList while they are enabled, takes them out
 * when disabled, and picks the colour a shape is drawn with.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Scene.h"
#include "platform/render/DrawList.h"

namespace platform::render {

glm::vec4 MeshRenderer::DrawColor() const {
  if (const SkinnedMeshRenderer* source = tint_from.get()) {
    const auto& materials = source->shared_materials();
    // A negative slot, one past the mesh's materials or a null material falls through to the
    // shape's own colour: with two materials, slot 2 does.
    if (tint_slot >= 0 && tint_slot < static_cast<int>(materials.size()) && materials[tint_slot]) {
      return materials[tint_slot]->color;
    }
  }
  return color;
}

// Only a drawn scene keeps a draw list: elsewhere enabling a shape is one lookup.
void MeshRenderer::OnEnable() {
  if (DrawList* list = scene().FindService<DrawList>()) list->Add(*this);
}

void MeshRenderer::OnDisable() {
  if (DrawList* list = scene().FindService<DrawList>()) list->Remove(*this);
}

void BlobShadow::OnEnable() {
  if (DrawList* list = scene().FindService<DrawList>()) list->Add(*this);
}

void BlobShadow::OnDisable() {
  if (DrawList* list = scene().FindService<DrawList>()) list->Remove(*this);
}

}  // namespace platform::render
