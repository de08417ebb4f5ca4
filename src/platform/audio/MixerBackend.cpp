#include "platform/audio/MixerBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <unordered_map>

#include "platform/audio/WavFile.h"

namespace platform::audio {

namespace {

constexpr int kRate = 22050;
constexpr int kEffectChannels = 16;
constexpr int kMusicChannel = 0;  // reserved: effects never take it
// Under the effects, so a tap is heard over the loop.
constexpr int kMusicVolume = MIX_MAX_VOLUME * 45 / 100;

struct ChunkFree {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using Chunk = std::unique_ptr<Mix_Chunk, ChunkFree>;

class MixerBackend : public AudioBackend {
 public:
  MixerBackend() = default;
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;
  ~MixerBackend() override {
    Mix_HaltChannel(-1);
    // Member destructors run after this body, so the chunks are freed here while the mixer is
    // still open.
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  core::Status Load(const std::string& name, const std::filesystem::path& file) override {
    // Our own reader first: it names the place a broken file goes wrong. The mixer decodes the
    // bytes read, so what it gets is what was checked.
    const auto bytes = ReadWavBytes(file);
    if (!bytes) return bytes.error();
    Chunk chunk(Mix_LoadWAV_RW(
        SDL_RWFromConstMem(bytes.value().data(), static_cast<int>(bytes.value().size())), 1));
    if (!chunk) return core::Error{Mix_GetError(), file.string()};
    chunks_[name] = std::move(chunk);
    return {};
  }

  void PlayEffect(const std::string& name) override {
    // -1 picks a free unreserved channel; with all 16 busy the effect is dropped.
    if (Mix_Chunk* chunk = Find(name)) Mix_PlayChannel(-1, chunk, 0);
  }

  void PlayMusic(const std::string& name) override {
    Mix_Chunk* chunk = Find(name);
    if (!chunk) return;
    Mix_Volume(kMusicChannel, kMusicVolume);
    Mix_PlayChannel(kMusicChannel, chunk, -1);
  }

  void StopMusic() override { Mix_HaltChannel(kMusicChannel); }

 private:
  Mix_Chunk* Find(const std::string& name) const {
    const auto it = chunks_.find(name);
    return it == chunks_.end() ? nullptr : it->second.get();
  }

  std::unordered_map<std::string, Chunk> chunks_;
};

}  // namespace

core::Result<std::unique_ptr<AudioBackend>> OpenMixerAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return core::Error{SDL_GetError()};
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
    // The text is read before the shutdown below, which could change SDL's last error.
    core::Error error{Mix_GetError()};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return error;
  }
  Mix_AllocateChannels(kEffectChannels + 1);
  // Keeps channel 0 out of the -1 search, leaving 1 to 16 for effects.
  Mix_ReserveChannels(1);
  return std::unique_ptr<AudioBackend>(std::make_unique<MixerBackend>());
}

}  // namespace platform::audio
