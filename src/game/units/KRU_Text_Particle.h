#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "platform/core/Component.h"

// Floating money text: rises to a point, fades, and removes itself. It always faces the camera.
class KRU_Text_Particle : public platform::core::Behaviour<KRU_Text_Particle> {
 public:
  void StartPart(glm::vec3 fin_pos, std::string text, float time);

 protected:
  void Update() override;

 private:
  void FaceCamera();
};
