/*
 * Dresses the female figure from a preset and animates its blend shapes. RefreshView applies a
 * preset's weights at once, while the wave and the nail effect are coroutines that write weights
 * frame by frame and finish by writing resting values. Both write the hands shape, so while they
 * overlap the later write in a frame is the one that shows.
 */
#include "game/visuals/KRU_Woman_View.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/RequireRefs.h"
#include "platform/core/Time.h"

using platform::core::NextFrame;
using platform::core::Routine;
using platform::core::Time;
using platform::render::Material;

namespace {

// Must match SetWeights, which puts the hands weight, `weights[4]`, on shape 3.
constexpr int kHandsShape = 3;

void SetMaterialOn(std::vector<KRU_Woman_View::MeshRef>& meshes, const Material* material) {
  if (!material) return;
  for (auto& mesh : meshes) {
    if (mesh) mesh->SetMaterial(material);
  }
}

// Hair first, then the four body shapes: the order the wave records them in.
void ReadWeights(const KRU_Woman_Presets& p, float (&out)[5]) {
  out[0] = p.hair_blend;
  out[1] = p.boobs;
  out[2] = p.buttocks;
  out[3] = p.legs;
  out[4] = p.hands;
}

}  // namespace

void KRU_Woman_View::SetView(const KRU_Woman_Presets* w) {
  current_view = w;
  _current_view = w;
  RefreshView();
}

void KRU_Woman_View::Awake() {
  platform::core::RequireRefs(*this, {{"skinnedMeshRenderer", skinnedMeshRenderer},
                                      {"skinnedMeshRendererHair", skinnedMeshRendererHair},
                                      {"eyes", eyes},
                                      {"shoes", shoes},
                                      {"hair", hair}});
}

void KRU_Woman_View::RefreshView() {
  const KRU_Woman_Presets* p = _current_view;
  if (!p) return;
  float weights[5];
  ReadWeights(*p, weights);
  SetWeights(weights);
  skinnedMeshRenderer->SetSharedMaterials(p->materials);
  SetMaterialOn(eyes, p->eye);
  SetMaterialOn(shoes, p->shoes);
  SetMaterialOn(hair, p->hair);
}

void KRU_Woman_View::SetWeights(const float (&weights)[5]) {
  skinnedMeshRendererHair->SetBlendShapeWeight(0, weights[0]);
  for (int shape = 0; shape < 4; ++shape) {
    skinnedMeshRenderer->SetBlendShapeWeight(shape, weights[shape + 1]);
  }
}

void KRU_Woman_View::StartWave(const KRU_Woman_Presets* prev, float time) {
  // Call SetView with the new look first: the wave settles on the current view and uses `prev`
  // only to measure the change.
  if (!prev || !_current_view) return;
  StartCoroutine(CR_Wave(prev, time));
}

Routine KRU_Woman_View::CR_Wave(const KRU_Woman_Presets* prev, float time) {
  float val[5];
  float before[5];
  ReadWeights(*_current_view, val);
  ReadWeights(*prev, before);
  float delta[5];
  for (int i = 0; i < 5; ++i) delta[i] = val[i] - before[i];
  const float total = time;
  while (true) {
    // Also catches a duration of zero or less before anything is divided by `total`.
    if (time <= 0) {
      SetWeights(val);
      co_return;
    }
    time = std::max(0.0f, time - Time::delta_time());
    const float x = (total - time) / total;
    const float a = std::numbers::pi_v<float> * x;
    // Three pulses under one arch: `k` peaks at 1/6, 1/2 and 5/6 of the time with 0.5, 1 and 0.5,
    // and is 0 at both ends. A weight going from 20 to 30 starts at 30, swells to 55, 80 and 55,
    // and returns to 30 between.
    const float k = (1 + std::sin(6 * a - std::numbers::pi_v<float> / 2)) * 0.5f * std::sin(a);
    float now[5];
    for (int i = 0; i < 5; ++i) now[i] = val[i] + k * 5 * delta[i];
    SetWeights(now);
    co_await NextFrame{};
  }
}

void KRU_Woman_View::StartNails(float time, float magnitude) {
  // The resting weight is read from the mesh, so a second start in mid-effect would record a
  // raised weight as the resting one.
  if (_nail_fire) return;
  _nail_fire = true;
  _current_nail_val = skinnedMeshRenderer->GetBlendShapeWeight(kHandsShape);
  StartCoroutine(CR_Nail(time, magnitude));
}

Routine KRU_Woman_View::CR_Nail(float time, float magnitude) {
  const float total = time;
  while (true) {
    if (time <= 0 || !_nail_fire) {
      skinnedMeshRenderer->SetBlendShapeWeight(kHandsShape, _current_nail_val);
      _nail_fire = false;
      co_return;
    }
    time = std::max(0.0f, time - Time::delta_time());
    // Four bumps over the whole time: from a rest of 20 with magnitude 100, the weight is 100 at
    // 1/8 of the time and 20 again at 1/4.
    const float phase = (total - time) / total * std::numbers::pi_v<float> * 4;
    const float weight =
        _current_nail_val + std::abs(std::sin(phase)) * (magnitude - _current_nail_val);
    skinnedMeshRenderer->SetBlendShapeWeight(kHandsShape, weight);
    co_await NextFrame{};
  }
}
