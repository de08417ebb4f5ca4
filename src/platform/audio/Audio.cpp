/*
 * Filters sound requests by backend, mute and load state before passing them on. music_ remembers
 * the wanted loop even when nothing can play it yet, so LoadAll and SetMuted can start it later;
 * the order is Attach, then LoadAll, then effects.
 */
#include "platform/audio/Audio.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform::audio {

Audio::Audio(core::Scene&) {}

void Audio::Attach(std::unique_ptr<AudioBackend> backend) {
  if (backend_ && !music_.empty()) backend_->StopMusic();
  backend_ = std::move(backend);
  // Loaded names belong to the old backend; the new one is asked to play nothing until LoadAll
  // runs again.
  loaded_.clear();
}

void Audio::LoadAll(const std::filesystem::path& dir, std::span<const std::string_view> names) {
  if (!backend_) return;
  for (const std::string_view view : names) {
    const std::string name(view);
    const std::filesystem::path file = dir / (name + ".wav");
    if (const core::Status loaded = backend_->Load(name, file); !loaded) {
      core::Log::Warning("sound '" + name + "' stays silent: " + loaded.error().Text());
      continue;
    }
    loaded_.insert(name);
  }
  if (!muted_ && !music_.empty() && Loaded(music_)) backend_->PlayMusic(music_);
}

void Audio::Play(std::string_view view) {
  const std::string name(view);
  if (!backend_ || muted_ || !Loaded(name)) return;
  const double now = core::Time::unscaled_time();
  const auto last = last_start_.find(name);
  // A clock that went back belongs to a new game: its first sound plays.
  if (last != last_start_.end() && now >= last->second && now - last->second < kRepeatGap) return;
  // Dropped repeats leave this time alone, so they don't stretch the gap: after a start at 1.00,
  // 1.05 is dropped and 1.08 plays.
  last_start_[name] = now;
  backend_->PlayEffect(name);
}

void Audio::PlayMusic(std::string_view view) {
  const std::string name(view);
  // Asking for the same music again doesn't restart it.
  if (name == music_) return;
  music_ = name;
  if (backend_ && !muted_ && Loaded(name)) backend_->PlayMusic(name);
}

void Audio::StopMusic() {
  if (music_.empty()) return;
  music_.clear();
  if (backend_ && !muted_) backend_->StopMusic();
}

void Audio::SetMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  if (!backend_ || music_.empty() || !Loaded(music_)) return;
  if (muted) {
    backend_->StopMusic();
  } else {
    backend_->PlayMusic(music_);
  }
}

}  // namespace platform::audio
