#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services/Json.h"

namespace platform::sdk {

/// One call a simulated SDK recorded, kept as plain values: the JSON object
/// {"call", "frame", fields...} is made only when it is read or written out. A slot is reused
/// for later calls and keeps the room its texts grew to, so recording in steady play allocates
/// nothing.
class RecordedCall {
 public:
  static constexpr std::size_t kMaxFields = 5;

  RecordedCall();

  /// Starts the slot over for `call` (a literal that outlives it) made in `frame`.
  RecordedCall& Reset(const char* call, std::int64_t frame);
  /// Each adds a field under `key` (a literal); past kMaxFields a field is a programming error.
  RecordedCall& Text(const char* key, std::string_view value);
  RecordedCall& Integer(const char* key, std::int64_t value);
  RecordedCall& Number(const char* key, double value);
  RecordedCall& Flag(const char* key, bool value);

  nlohmann::json ToJson() const;

 private:
  enum class Kind : std::uint8_t { kText, kInteger, kNumber, kFlag };
  struct Field {
    const char* key = "";
    Kind kind = Kind::kInteger;
    std::string text;
    std::int64_t integer = 0;
    double number = 0;
    bool flag = false;
  };

  Field& Add(const char* key, Kind kind);

  const char* call_ = "";
  std::int64_t frame_ = 0;
  std::array<Field, kMaxFields> fields_;
  std::size_t count_ = 0;
};

}  // namespace platform::sdk
