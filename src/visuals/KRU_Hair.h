#pragma once

#include "platform/core/Component.h"

// The hair strand a female figure lashes at its target.
class KRU_Hair : public platform::core::Behaviour<KRU_Hair> {};
