/*
 * Puts a segment on the strand's curve and reports its cube's world position; `_CUBE` is used
 * without a null test.
 */
#include "game/visuals/KRU_Segment.h"

#include "platform/core/RequireRefs.h"

void KRU_Segment::Awake() {
  platform::core::RequireRefs(*this, {{"_ROT", _ROT}, {"_CUBE", _CUBE}});
}

void KRU_Segment::SetPosition(glm::vec3 pos, glm::vec3 trg, float progress) {
  (void)progress;
  transform().SetPosition(pos);
  transform().LookAt(trg);
  _CUBE->SetLocalPosition(glm::vec3(0.0f));
}

glm::vec3 KRU_Segment::GetPosition() const { return _CUBE->position(); }
