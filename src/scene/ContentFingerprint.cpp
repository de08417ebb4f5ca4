#include "scene/ContentFingerprint.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "scene/Content.h"

namespace scene {
namespace {

constexpr std::uint64_t kOffset = 14695981039346656037ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

void Mix(std::uint64_t& hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kPrime;
  }
}

}  // namespace

platform::core::Result<std::string> ContentFingerprint(const std::filesystem::path& directory) {
  std::uint64_t hash = kOffset;
  for (const char* name : kContentFiles) {
    const std::filesystem::path file = directory / name;
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || in.bad()) return platform::core::Error{"cannot read it", file.string()};
    // The name and length keep bytes moved from one file to the next from hashing the same.
    Mix(hash, name);
    Mix(hash, std::to_string(bytes.size()) + ":");
    Mix(hash, bytes);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(text);
}

}  // namespace scene
