#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Transform.h"

// The health bar over a fighter: a fill that shrinks toward its left end and one star per level.
class KRU_Health : public platform::core::Behaviour<KRU_Health> {
 public:
  platform::core::ObjRef<platform::core::Transform> _PROGRESS;
  platform::core::ObjRef<platform::core::Transform> _STARS_PLACE;
  platform::core::ObjRef<platform::core::GameObject> _STAR_PROTO;
  float _DELTA_STAR = 1;

  void SetLevel(int lev);
  void SetProgress(float prg);

  float progress() const { return _progress; }
  float level() const { return _level; }
  const std::vector<platform::core::ObjRef<platform::core::GameObject>>& stars() const {
    return _stars;
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  float _progress = 1;
  float _level = 0;
  bool _faces_camera = false;
  std::vector<platform::core::ObjRef<platform::core::GameObject>> _stars;
};
