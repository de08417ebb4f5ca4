#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Transform.h"

// One link of the hair strand's chain; the strand places it along its curve every frame.
class KRU_Segment : public platform::core::Behaviour<KRU_Segment> {
 public:
  platform::core::ObjRef<platform::core::Transform> _ROT;
  // Its world position becomes one of the strand's spline points.
  platform::core::ObjRef<platform::core::Transform> _CUBE;
  float _len = 0;
  float _period = 0;

  // Moves the segment to `pos` and turns it towards `trg`, so it lies along the curve.
  // `progress` (the strand's reach) does not change the placement.
  void SetPosition(glm::vec3 pos, glm::vec3 trg, float progress);
  // World position of `_CUBE`.
  glm::vec3 GetPosition() const;

 protected:
  void Awake() override;
};
