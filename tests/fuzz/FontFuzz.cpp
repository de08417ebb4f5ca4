// The font loader and its atlas build, at a small em size and a few characters so that each
// input costs milliseconds; every table and glyph the game's characters reach is still read.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/render/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::render::FontOptions options;
  options.em_pixels = 12.0f;
  options.padding = 2;
  options.characters = "Ag?0 \u00d7\u20ac";
  (void)platform::render::Font::FromBytes(fuzz::Bytes(data, size), "fuzz.ttf", options);
  return 0;
}
