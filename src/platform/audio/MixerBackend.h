#pragma once

#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Result.h"

namespace platform::audio {

/// Opens the default audio device through SDL_mixer, or says why there is none. The device
/// closes with the backend; an SDL window opened before it must outlive it.
core::Result<std::unique_ptr<AudioBackend>> OpenMixerAudio();

}  // namespace platform::audio
