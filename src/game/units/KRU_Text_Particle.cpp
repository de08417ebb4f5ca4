/*
 * Runs a floating text's life as two chained tweens: StartPart sets the label and starts the move,
 * the move's end starts a fade, and the fade's end destroys the object.
 */
#include "game/units/KRU_Text_Particle.h"

#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweening.h"
#include "platform/widgets/TextLabel.h"

void KRU_Text_Particle::FaceCamera() {
  if (auto* camera = platform::render::Camera::main(scene())) {
    transform().LookAlong(camera->transform().forward());
  }
}

void KRU_Text_Particle::Update() { FaceCamera(); }

void KRU_Text_Particle::StartPart(glm::vec3 fin_pos, std::string text, float time) {
  FaceCamera();
  auto* label = game_object().GetComponent<platform::ui::TextLabel>();
  if (label) label->SetText(std::move(text));
  // The callbacks hold an ObjRef instead of `this`, so one that outlives the object finds null and
  // does nothing.
  const platform::core::ObjRef<KRU_Text_Particle> self(this);
  platform::tween::Move(transform(), fin_pos, time).OnComplete([self, time] {
    KRU_Text_Particle* particle = self.get();
    if (!particle) return;
    auto* fading = particle->game_object().GetComponent<platform::ui::TextLabel>();
    if (!fading) {
      particle->scene().Destroy(particle->game_object());
      return;
    }
    // The fade comes on top of the move: a time of 1 gives 1 s of rising and 0.2 s of fading.
    platform::tween::Fade(*fading, 0, time * 0.2f).OnComplete([self] {
      if (KRU_Text_Particle* done = self.get()) done->scene().Destroy(done->game_object());
    });
  });
}
