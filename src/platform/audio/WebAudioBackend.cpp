#include "platform/audio/WebAudioBackend.h"

#include <cstdint>

#include "platform/audio/WavFile.h"

// WebAudio.js: the page's side.
extern "C" {
int mb_web_audio_open(double music_gain);
int mb_web_audio_load(const char* name, const std::int16_t* samples, int frames, int channels,
                      int rate);
void mb_web_audio_play(const char* name);
void mb_web_audio_loop(const char* name);
void mb_web_audio_stop_loop();
}

namespace platform::audio {

namespace {

// Under the effects, as on the desktop, so a tap is heard over the loop.
constexpr double kMusicGain = 0.45;

class WebAudioBackend : public AudioBackend {
 public:
  core::Status Load(const std::string& name, const std::filesystem::path& file) override {
    // Decoded by our own reader, which names the place a broken file goes wrong.
    const auto sound = ReadWav(file);
    if (!sound) return sound.error();
    const WavSound& wav = sound.value();
    const int frames = static_cast<int>(wav.samples.size()) / wav.channels;
    if (!mb_web_audio_load(name.c_str(), wav.samples.data(), frames, wav.channels,
                           wav.sample_rate)) {
      return core::Error{"the browser cannot play " + std::to_string(wav.sample_rate) + " Hz, " +
                             std::to_string(wav.channels) + " channels",
                         file.string()};
    }
    return {};
  }

  void PlayEffect(const std::string& name) override { mb_web_audio_play(name.c_str()); }
  void PlayMusic(const std::string& name) override { mb_web_audio_loop(name.c_str()); }
  void StopMusic() override { mb_web_audio_stop_loop(); }
};

}  // namespace

core::Result<std::unique_ptr<AudioBackend>> OpenWebAudio() {
  if (!mb_web_audio_open(kMusicGain)) return core::Error{"this browser has no Web Audio"};
  return std::unique_ptr<AudioBackend>(std::make_unique<WebAudioBackend>());
}

}  // namespace platform::audio
