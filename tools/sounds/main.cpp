// Synthesises the game's sound effects and music loop as 16-bit mono WAV files.
//   make_sounds OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Recipes.h"
#include "game/ui/SoundNames.h"
#include "platform/audio/WavFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  // The error code overload does not throw. If the folder is missing afterwards, opening the first
  // file fails and the check below reports it.
  std::filesystem::create_directories(dir, error);
  for (const std::string_view name : sounds::kAll) {
    const sounds::Track track = sounds::Make(name);
    // The rate must be the one the track was synthesised at, or pitch and length would change on
    // playback.
    const auto bytes = platform::audio::EncodeWav(sounds::kRate, track.Pcm());
    const std::filesystem::path file = dir / (std::string(name) + ".wav");
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing first pushes out buffered bytes, so this one test covers a failed open, write or
    // flush.
    if (!out.flush()) {
      std::fprintf(stderr, "make_sounds: cannot write '%s'\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
