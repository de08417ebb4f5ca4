#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

// The tuning panel. Its change event makes every fighter re-read its statistics.
class KRU_Stat : public platform::core::Behaviour<KRU_Stat> {
 public:
  platform::core::Event<> evt_stat_change;
};
