#pragma once

#include "game/visuals/KRU_Man_Presets.h"
#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/render/SkinnedMeshRenderer.h"

// Gives each of the enemy template's four figures (one per body type) the look of a level.
class KRU_Man_View : public platform::core::Behaviour<KRU_Man_View> {
 public:
  using MeshRef = platform::core::ObjRef<platform::render::SkinnedMeshRenderer>;

  const KRU_Man_Presets* current_view_0 = nullptr;
  MeshRef skinnedMeshRenderer_0;
  const KRU_Man_Presets* current_view_1 = nullptr;
  MeshRef skinnedMeshRenderer_1;
  const KRU_Man_Presets* current_view_2 = nullptr;
  MeshRef skinnedMeshRenderer_2;
  const KRU_Man_Presets* current_view_3 = nullptr;
  MeshRef skinnedMeshRenderer_3;

  MeshRef skinnedMeshRenderer_0_eye;
  MeshRef skinnedMeshRenderer_1_eye;
  MeshRef skinnedMeshRenderer_2_addite;  // body type 2's additional mesh (the others' is the eyes)
  MeshRef skinnedMeshRenderer_3_eye;

  void SetView(int type, const KRU_Man_Presets* w);

 private:
  void RefreshView();

  const KRU_Man_Presets* _current_view_0 = nullptr;
  const KRU_Man_Presets* _current_view_1 = nullptr;
  const KRU_Man_Presets* _current_view_2 = nullptr;
  const KRU_Man_Presets* _current_view_3 = nullptr;
};
