/*
 * Decodes UTF-8 one codepoint at a time, checking length, continuation bytes and value before it
 * accepts a sequence. The caller must pass an offset inside the text, since the lead byte is read
 * unchecked.
 */
#include "platform/render/Utf8.h"

namespace platform::render {

char32_t NextCodepoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  int length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  }
  // Length 0 means a stray continuation byte or an impossible lead; the other test catches a
  // sequence cut off by the end.
  if (length == 0 || at + length > text.size()) {
    ++at;
    return kReplacementCharacter;
  }
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return kReplacementCharacter;
    }
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  // C0 80 decodes to 0, below its smallest 0x80, so it is refused as overlong.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return kReplacementCharacter;
  }
  at += length;
  return value;
}

}  // namespace platform::render
