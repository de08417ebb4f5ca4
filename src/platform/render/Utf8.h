#pragma once

#include <cstddef>
#include <string_view>

namespace platform::render {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// The codepoint that starts at `at`, which moves past it. A malformed sequence (a stray or
/// missing continuation byte, an overlong form, a surrogate, a value past U+10FFFF) reads as
/// U+FFFD and moves one byte on, so every string can be read to its end.
char32_t NextCodepoint(std::string_view text, std::size_t& at);

}  // namespace platform::render
