/*
 * Places a segment at one point facing another, and reads its position from the cube where there
 * is one.
 */
#include "visuals/KRU_Segment.h"

void KRU_Segment::SetPosition(glm::vec3 pos, glm::vec3 trg, float progress) {
  (void)progress;
  transform().SetPosition(pos);
  transform().LookAt(trg);
  if (auto* cube = _CUBE.get()) cube->SetLocalPosition(glm::vec3(0.0f));
}

glm::vec3 KRU_Segment::GetPosition() const {
  const auto* cube = _CUBE.get();
  return cube ? cube->position() : transform().position();
}
