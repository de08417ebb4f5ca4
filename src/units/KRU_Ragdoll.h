#pragma once

#include "platform/core/Component.h"

// The figure's rag doll. It collapses under physics when its fighter dies.
class KRU_Ragdoll : public platform::core::Behaviour<KRU_Ragdoll> {
 public:
  float _DIE_FORCE = 0;
  void Kill() { _killed = true; }
  bool killed() const { return _killed; }

 private:
  bool _killed = false;
};
