/*
 * Keeps one look per body type and dresses the four male figures. A new look is stored under its
 * type, then all figures that have a look are dressed again, so dressing has to give the same
 * result when repeated. This matters for the second meshes, whose new material list is built from
 * the one they wear.
 */
#include "game/visuals/KRU_Man_View.h"

#include <vector>

using platform::render::Material;

namespace {

// Gives null for a slot the list does not have, rather than reading past its end.
const Material* Slot(const std::vector<const Material*>& materials, std::size_t index) {
  return index < materials.size() ? materials[index] : nullptr;
}

// The second meshes differ in layout: which of their slots take which preset materials.
std::vector<const Material*> SecondMeshMaterials(int figure,
                                                 const std::vector<const Material*>& current,
                                                 const KRU_Man_Presets& p) {
  const Material* c0 = Slot(current, 0);
  const Material* c1 = Slot(current, 1);
  switch (figure) {
    // With M as preset slot 9, {A, B} becomes {A, M, B}, and a second pass gives {A, M, B} again.
    case 0:
    case 1:
      // Every look change dresses all figures again: once the middle slot has been inserted,
      // the mesh's own second material sits behind it and must stay.
      return {c0, Slot(p.materials, 9), current.size() >= 3 ? Slot(current, 2) : c1};
    case 2:
      return {c0, Slot(p.materials, 8), Slot(p.materials, 9), Slot(p.materials, 7)};
    default:
      return {c0, c1, Slot(p.materials, 9)};
  }
}

}  // namespace

void KRU_Man_View::SetView(int type, const KRU_Man_Presets* w) {
  switch (type) {
    case 0:
      // RefreshView reads only the private copy, so writing the public field alone changes no
      // look.
      _current_view_0 = current_view_0 = w;
      break;
    case 1:
      _current_view_1 = current_view_1 = w;
      break;
    case 2:
      _current_view_2 = current_view_2 = w;
      break;
    case 3:
      _current_view_3 = current_view_3 = w;
      break;
    default:
      break;
  }
  RefreshView();
}

void KRU_Man_View::RefreshView() {
  const KRU_Man_Presets* presets[4] = {_current_view_0, _current_view_1, _current_view_2,
                                       _current_view_3};
  MeshRef* bodies[4] = {&skinnedMeshRenderer_0, &skinnedMeshRenderer_1, &skinnedMeshRenderer_2,
                        &skinnedMeshRenderer_3};
  MeshRef* seconds[4] = {&skinnedMeshRenderer_0_eye, &skinnedMeshRenderer_1_eye,
                         &skinnedMeshRenderer_2_addite, &skinnedMeshRenderer_3_eye};
  for (int k = 0; k < 4; ++k) {
    const KRU_Man_Presets* p = presets[k];
    // A null look leaves the figure as it is; it does not undress it.
    if (!p) continue;
    if (auto* second = seconds[k]->get()) {
      second->SetSharedMaterials(SecondMeshMaterials(k, second->shared_materials(), *p));
    }
    if (auto* body = bodies[k]->get()) {
      body->SetBlendShapeWeight(0, p->val);
      body->SetSharedMaterials(p->materials);
    }
  }
}
