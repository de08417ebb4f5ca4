#pragma once

#include <filesystem>
#include <string>

#include "platform/core/Result.h"

namespace platform::audio {

/// What makes the sound: an audio device, or a recorder in tests. Knows sounds by name.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Makes `file` playable as `name`, or says why it cannot be.
  virtual core::Status Load(const std::string& name, const std::filesystem::path& file) = 0;
  /// Starts a loaded sound once, over whatever plays.
  virtual void PlayEffect(const std::string& name) = 0;
  /// Starts a loaded sound looping without end as the music, in place of any music playing.
  virtual void PlayMusic(const std::string& name) = 0;
  virtual void StopMusic() = 0;
};

}  // namespace platform::audio
