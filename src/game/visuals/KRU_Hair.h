#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "game/visuals/KRU_Segment.h"
#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/spline/Spline.h"

// The hair strand a female figure lashes at its target: out along a curve from the head (this
// object) to the target and back. Drawn as a spline tube through a chain of segments, or, when
// `_MESH` is set, as a blend shape of that mesh swelling and relaxing.
class KRU_Hair : public platform::core::Behaviour<KRU_Hair> {
 public:
  template <class T>
  using Ref = platform::core::ObjRef<T>;

  // Its object also carries the TubeRenderer; shown only while the strand is out. It must not
  // be this object or one of its parents, or hiding it would stop the lash.
  Ref<platform::spline::Spline> _SPLINE;
  // Middle control point of the curve: it bends the strand.
  Ref<platform::core::Transform> _FIRST_STEP;
  // Height above the target's origin at which the curve ends.
  float _DY = 0;
  // From the head outward. The spline needs one point per segment plus the head and the tip.
  std::vector<Ref<KRU_Segment>> _SEGMENTS;
  Ref<platform::render::SkinnedMeshRenderer> _MESH;

  // Lashes at `trg` for `time` seconds in `mat`; ignored while the strand is out.
  void StartHair(const platform::render::Material* mat, platform::core::Transform* trg, float time);
  // The strand is hidden at the routine's next step.
  void StopHair() { _hair_fire = false; }
  bool hair_fire() const { return _hair_fire; }
  platform::core::Transform* target() const { return _target.get(); }

 protected:
  // Deactivation kills the routine without a last step; without this the strand would count
  // as out for good and ignore every later start.
  void OnDisable() override;

 private:
  glm::vec3 GetSplinePosition(glm::vec3 start, glm::vec3 mid, glm::vec3 fin, float progress) const;
  // The curve with the current positions of the head, `_FIRST_STEP` and the target.
  glm::vec3 CurrentCurve(float progress) const;
  platform::core::Routine CR_Hair(float time);
  void PlaceStrand(float reach);
  void HideSpline();

  bool _hair_fire = false;
  Ref<platform::core::Transform> _target;
};
