/*
 * Answers questions about the running application from one record per thread, falling back to
 * built-in values where nothing was set. A setter changes the calling thread's record only, so
 * another thread still sees the defaults. The platform is an optional override laid over a
 * compile-time constant, while the device identifier is asked from a callback on each call and not
 * cached here.
 */
#include "platform/core/Application.h"

#include <optional>
#include <utility>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace platform::core {
namespace {

// Order matters: Android compilers define __linux__ as well, so Android must be tested first, and
// iPhone before plain __APPLE__.
constexpr RuntimePlatform kBuiltFor =
#if defined(__ANDROID__)
    RuntimePlatform::kAndroid;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    RuntimePlatform::kIPhone;
#elif defined(__APPLE__)
    RuntimePlatform::kMacOs;
#elif defined(_WIN32)
    RuntimePlatform::kWindows;
#elif defined(__linux__)
    RuntimePlatform::kLinux;
#else
    RuntimePlatform::kOther;
#endif

struct Facts {
  std::string identifier{Application::kDefaultIdentifier};
  std::optional<RuntimePlatform> platform;
  std::function<std::string()> device_identifier;
};

Facts& facts() {
  thread_local Facts instance;
  return instance;
}

}  // namespace

std::string_view ToString(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::kAndroid:
      return "Android";
    case RuntimePlatform::kIPhone:
      return "iPhone";
    case RuntimePlatform::kLinux:
      return "Linux";
    case RuntimePlatform::kWindows:
      return "Windows";
    case RuntimePlatform::kMacOs:
      return "macOS";
    case RuntimePlatform::kOther:
      break;
  }
  return "Other";
}

// The reference points into this thread's record, so a later SetIdentifier changes what it reads.
const std::string& Application::identifier() { return facts().identifier; }
void Application::SetIdentifier(std::string identifier) {
  facts().identifier = std::move(identifier);
}

RuntimePlatform Application::platform() { return facts().platform.value_or(kBuiltFor); }
void Application::SetPlatform(RuntimePlatform platform) { facts().platform = platform; }
void Application::ResetPlatform() { facts().platform.reset(); }

std::string Application::device_unique_identifier() {
  const auto& source = facts().device_identifier;
  // Calling an empty std::function would throw, hence the test.
  return source ? source() : std::string();
}

std::function<std::string()> Application::SetDeviceIdentifierSource(
    std::function<std::string()> source) {
  return std::exchange(facts().device_identifier, std::move(source));
}

}  // namespace platform::core
