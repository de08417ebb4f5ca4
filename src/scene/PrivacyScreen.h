#pragma once

namespace platform::core {
class Scene;
}

namespace scene {

// Names of the consent screen's buttons and toggles, for `press` and the automation docs.
namespace privacy_names {
inline constexpr const char* kRoot = "Quorvane Privacy UI";
inline constexpr const char* kAccept = "Privacy Accept";
inline constexpr const char* kOpenSettings = "Privacy Settings";
inline constexpr const char* kAnalyticsToggle = "Privacy Analytics";
inline constexpr const char* kAdvertisingToggle = "Privacy Advertising";
inline constexpr const char* kCloseSettings = "Privacy Settings Done";
inline constexpr const char* kAcceptTracking = "Privacy Allow All";
inline constexpr const char* kFinalSettings = "Privacy Keep Choices";
}  // namespace privacy_names

// Builds the consent screen's template, every panel hidden, and registers it as the resource
// the screen is made from.
void BuildPrivacyScreenTemplate(platform::core::Scene& scene);

}  // namespace scene
