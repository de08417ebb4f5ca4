#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/Json.h"

namespace platform::sdk {

/// What the simulated SDKs were asked and what they told: each entry {"sdk", "kind", "name",
/// "frame", fields...} as one line of a JSON-lines file (flushed per line, appended), the latest
/// in memory for tests and automation. The SDKs of one game share one.
class CallRecorder {
 public:
  /// An empty path writes no file.
  explicit CallRecorder(const std::filesystem::path& file = {}, std::size_t recent = 64);

  /// `sdk` names the backend ("ads"); `kind` is "call" for what the game asked, "notify" for
  /// what the SDK told it, "player" for what the player did on an ad that the SDK tells nobody.
  void Record(const char* sdk, const char* kind, const std::string& name,
              nlohmann::ordered_json fields = nlohmann::ordered_json::object());

  const std::vector<nlohmann::ordered_json>& recent() const { return recent_; }
  std::size_t recorded_count() const { return recorded_count_; }

 private:
  std::filesystem::path path_;
  std::ofstream file_;
  bool file_ok_ = false;
  std::size_t keep_;
  std::vector<nlohmann::ordered_json> recent_;
  std::size_t recorded_count_ = 0;
};

}  // namespace platform::sdk
