/*
 * Declares the view that dresses the female figure and animates it. Presets are held by raw
 * pointer, so they must outlive their use here, and a wave starts only once a look is set.
 */
#pragma once

#include <vector>

#include "game/visuals/KRU_Woman_Presets.h"
#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"
#include "platform/render/SkinnedMeshRenderer.h"

// Applies a look preset to the female figure's meshes, and plays the merge wave and the nail
// effect on its blend shapes.
class KRU_Woman_View : public platform::core::Behaviour<KRU_Woman_View> {
 public:
  using MeshRef = platform::core::ObjRef<platform::render::SkinnedMeshRenderer>;

  // Written by SetView along with `_current_view`, which is the copy the drawing code reads.
  const KRU_Woman_Presets* current_view = nullptr;
  MeshRef skinnedMeshRenderer;
  MeshRef skinnedMeshRendererHair;
  std::vector<MeshRef> eyes;
  std::vector<MeshRef> shoes;
  std::vector<MeshRef> hair;

  void SetView(const KRU_Woman_Presets* w);
  void StartWave(const KRU_Woman_Presets* prev, float time);
  void StartNails(float time, float magnitude);
  // Only clears the flag; the routine puts the hands weight back at its next step.
  void StopNails() { _nail_fire = false; }
  bool nail_fire() const { return _nail_fire; }

 protected:
  void Awake() override;

 private:
  void RefreshView();
  platform::core::Routine CR_Wave(const KRU_Woman_Presets* prev, float time);
  platform::core::Routine CR_Nail(float time, float magnitude);
  void SetWeights(const float (&weights)[5]);

  const KRU_Woman_Presets* _current_view = nullptr;
  // Hands weight from before the nail effect, restored when it ends.
  float _current_nail_val = 0;
  bool _nail_fire = false;
};
