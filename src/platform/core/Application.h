#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::core {

enum class RuntimePlatform { kAndroid, kIPhone, kLinux, kWindows, kMacOs, kOther };

/// "Android", "iPhone", "Linux", "Windows", "macOS", "Other".
std::string_view ToString(RuntimePlatform platform);

/// Facts about the running application. Per thread like the scene (a simulator runs one game
/// per thread); the setters are for the owner of the game and for tests.
class Application {
 public:
  /// The package name; kDefaultIdentifier until set.
  static const std::string& identifier();
  static void SetIdentifier(std::string identifier);
  static constexpr std::string_view kDefaultIdentifier = "com.kru.mergebattle";

  /// The platform this build runs on, unless set otherwise (tests stand in for a phone).
  static RuntimePlatform platform();
  static std::string_view platform_name() { return ToString(platform()); }
  static void SetPlatform(RuntimePlatform platform);
  static void ResetPlatform();

  /// An identifier of this installation, never of the hardware: what the source set by the
  /// game's owner reports (the session keeps a random one in its preference store). Empty while
  /// no source is set.
  static std::string device_unique_identifier();
  /// Precondition: whatever `source` reaches outlives it; pass nullptr to clear it. Returns the
  /// source it replaces, for the caller to put back.
  static std::function<std::string()> SetDeviceIdentifierSource(
      std::function<std::string()> source);
};

}  // namespace platform::core
