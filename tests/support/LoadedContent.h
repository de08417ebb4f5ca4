#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "scene/Content.h"

namespace test_support {

// A content set the tests stand on. One that fails to load is a broken checkout, not a finding:
// the program stops with the loader's message.
inline std::unique_ptr<scene::Content> LoadedContent(const std::filesystem::path& directory) {
  auto content = scene::LoadContent(directory);
  if (!content) {
    std::fprintf(stderr, "cannot load the test content: %s\n", content.error().Text().c_str());
    std::abort();
  }
  return std::move(content).value();
}

}  // namespace test_support
