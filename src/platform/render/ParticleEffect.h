#pragma once

#include "platform/core/Component.h"

namespace platform::render {

// A particle burst. Headless it only counts its plays; the renderer draws the burst.
class ParticleEffect : public core::Behaviour<ParticleEffect> {
 public:
  void Play() { ++play_count_; }
  int play_count() const { return play_count_; }

 private:
  int play_count_ = 0;
};

}  // namespace platform::render
