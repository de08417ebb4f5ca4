#pragma once

// The JSON library, included through here so every user gets the same warning setup: with
// JSON_DIAGNOSTICS on, GCC 12's optimiser reports out-of-bounds reads inside std::map that
// cannot happen (a known false positive), and -Werror would fail the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <nlohmann/json.hpp>
#pragma GCC diagnostic pop
