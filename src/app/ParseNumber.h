#pragma once

#include <string_view>

#include "platform/core/Compat.h"

namespace app {

// The whole text as one number of that type: no sign where the type has none, nothing left
// over, nothing out of range.
template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = platform::core::FromChars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace app
