#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::core {

/// FNV-1a, 64 bits: the same number on every compiler and machine, so two runs (or a native and
/// a browser build) can compare what they did by one number. Text goes in byte by byte; numbers
/// a whole word at a time (one multiply each), which keeps a per-frame fingerprint cheap.
class Fnv1a {
 public:
  void AddBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash_ ^= bytes[i];
      hash_ *= 0x100000001b3ULL;
    }
  }
  /// The text and its length, so "ab","c" and "a","bc" differ.
  void Add(std::string_view text) {
    Add(static_cast<std::uint64_t>(text.size()));
    AddBytes(text.data(), text.size());
  }
  void Add(std::uint64_t value) {
    hash_ ^= value;
    hash_ *= 0x100000001b3ULL;
  }
  void Add(std::int64_t value) { Add(static_cast<std::uint64_t>(value)); }
  void Add(int value) { Add(static_cast<std::int64_t>(value)); }
  /// By its bits: a value printed the same is the same float.
  void Add(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Add(static_cast<std::uint64_t>(bits));
  }

  std::uint64_t value() const { return hash_; }
  /// 16 lower-case hex digits.
  static std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace platform::core
