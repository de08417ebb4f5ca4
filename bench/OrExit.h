#pragma once

// The value of what a benchmark needs to run at all, or the program ends with its error.

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/core/Result.h"

namespace bench {

template <typename T>
T OrExit(platform::core::Result<T> result) {
  if (!result) {
    std::fprintf(stderr, "benchmark set-up: %s\n", result.error().Text().c_str());
    std::exit(2);
  }
  return std::move(result).value();
}

}  // namespace bench
