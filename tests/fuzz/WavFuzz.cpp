/*
 * Feeds each input's bytes to the WAV parser and drops the result.
 */
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)platform::audio::ParseWav(fuzz::Bytes(data, size));
  return 0;
}
