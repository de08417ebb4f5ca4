#pragma once

#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Result.h"

namespace platform::audio {

/// Plays through the page's Web Audio: each sound is decoded once into an AudioBuffer and every
/// start is a one-shot AudioBufferSourceNode through a gain node. Browsers allow sound only after
/// a gesture, so the AudioContext is made (or resumed) on the player's first touch, click or key;
/// effects asked for before then are not heard, and music asked for starts then. Refused where
/// the browser has no Web Audio. Counts what reached a running context in
/// `Module.webAudio.started` for the page's tests.
core::Result<std::unique_ptr<AudioBackend>> OpenWebAudio();

}  // namespace platform::audio
