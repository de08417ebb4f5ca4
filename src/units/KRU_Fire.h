#pragma once

#include "platform/core/Component.h"

// Where a ranged figure's projectiles come from.
class KRU_Fire : public platform::core::Behaviour<KRU_Fire> {};
