#pragma once

#include "platform/core/Component.h"

// Marks the point of a figure where the health bar floats.
class KRU_View : public platform::core::Behaviour<KRU_View> {};
