#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/audio/AudioBackend.h"
#include "platform/core/SceneSystem.h"

namespace platform::audio {

/// The scene's sound (scene.Service<Audio>()). Silent until a backend is attached, which a
/// headless or offscreen game never does. Only sounds that loaded play; while muted nothing
/// starts and the music pauses, to resume on unmute. The same effect starts at most once per
/// kRepeatGap of unscaled game time, so a crowd of blows in one frame is one blow heard.
class Audio : public core::SceneSystem {
 public:
  static constexpr double kRepeatGap = 0.07;

  explicit Audio(core::Scene& scene);

  void Run(core::FramePhase) override {}  // everything happens as it is asked for

  void Attach(std::unique_ptr<AudioBackend> backend);
  bool attached() const { return backend_ != nullptr; }

  /// Loads `dir`/NAME.wav for every name. A file that fails is named in one log line and that
  /// sound stays silent; the rest play.
  void LoadAll(const std::filesystem::path& dir, std::span<const std::string_view> names);

  void Play(std::string_view name);
  void PlayMusic(std::string_view name);
  void StopMusic();

  bool muted() const { return muted_; }
  void SetMuted(bool muted);

 private:
  bool Loaded(const std::string& name) const { return loaded_.contains(name); }

  std::unique_ptr<AudioBackend> backend_;
  std::unordered_set<std::string> loaded_;
  std::unordered_map<std::string, double> last_start_;
  std::string music_;  // what should loop, empty for none
  bool muted_ = false;
};

}  // namespace platform::audio
