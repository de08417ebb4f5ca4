#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace platform::sdk {

/// A key of a publisher's account. It is read from the environment, never from source or a file
/// that ships, and it prints only masked: what reaches a log or an events file is Masked().
class SdkSecret {
 public:
  SdkSecret() = default;
  explicit SdkSecret(std::string value) : value_(std::move(value)) {}

  /// The variable's value; empty when it is unset.
  static SdkSecret FromEnvironment(const char* variable);

  /// For the SDK call that needs it, and nothing else.
  const std::string& Reveal() const { return value_; }
  bool empty() const { return value_.empty(); }
  std::size_t size() const { return value_.size(); }

  /// "<unset>", or the length and the last two characters: "(86 chars, ...x9)". Keys shorter
  /// than 12 characters show only their length.
  std::string Masked() const { return Mask(value_); }
  static std::string Mask(const std::string& value);

 private:
  std::string value_;
};

/// Where the simulated SDKs' keys come from.
inline constexpr const char* kAdSdkKeyVariable = "MERGE_BATTLE_AD_SDK_KEY";
inline constexpr const char* kAttributionDevKeyVariable = "MERGE_BATTLE_ATTRIBUTION_DEV_KEY";
/// What the ad-mediation network issues: a key of any other length is not one of its keys.
inline constexpr std::size_t kAdSdkKeyLength = 86;

}  // namespace platform::sdk
