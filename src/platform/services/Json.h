#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The JSON library, included through here so every user gets the same warning setup: with
// JSON_DIAGNOSTICS on, GCC 12's optimiser reports out-of-bounds reads inside std::map that
// cannot happen (a known false positive), and -Werror would fail the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <nlohmann/json.hpp>
#pragma GCC diagnostic pop

#include "platform/core/Result.h"

namespace platform::sdk {

/// Numbers whose text a double does not keep as written ("-9223372036854775809", "1e39"), each
/// with the value it reads as: for messages that quote the file.
using NumberSpellings = std::vector<std::pair<double, std::string>>;

/// Parses `text` as one JSON document, never throwing. A syntax error or a number too large for
/// a double is refused with the place "line L, column C" and the library's reason as the message.
/// With `spellings`, the numbers whose text a double does not keep are added to it.
core::Result<nlohmann::json> ParseJson(std::string_view text, NumberSpellings* spellings = nullptr);

/// Compact JSON text of `value`. Strings that are not valid UTF-8 (a path or a label we did not
/// write ourselves) get U+FFFD in place of each bad sequence instead of throwing, so nothing the
/// game prints or records can stop it. Every JSON the game writes goes through here.
template <typename BasicJson>
std::string JsonText(const BasicJson& value) {
  return value.dump(-1, ' ', false, BasicJson::error_handler_t::replace);
}

}  // namespace platform::sdk
