#pragma once

namespace platform::core {
class Scene;
}

namespace scene {

// Names of the sample screen's buttons, for `press` and the automation docs.
namespace sample_names {
inline constexpr const char* kRoot = "Quorvane Sample";
inline constexpr const char* kFullScreenAd = "Sample Fullscreen Ad";
inline constexpr const char* kRewardedVideo = "Sample Rewarded Video";
inline constexpr const char* kShowBanner = "Sample Show Banner";
inline constexpr const char* kHideBanner = "Sample Hide Banner";
inline constexpr const char* kLevelStart = "Sample Level Start";
inline constexpr const char* kLevelComplete = "Sample Level Complete";
inline constexpr const char* kLevelFail = "Sample Level Fail";
inline constexpr const char* kPrivacy = "Sample Privacy Settings";
inline constexpr const char* kStatusText = "Sample Status Text";
}  // namespace sample_names

// Builds the SDK layer's sample screen as a root of `scene`: a backdrop over the whole screen,
// a button per SDK feature and the status log, each line drawn with its tag apart.
void BuildSampleScreen(platform::core::Scene& scene);

// Puts the sample screen over a freshly built game scene: the one kept from before a reload,
// moved over the new HUD, else a new one. The ad manager shows banners here, which the game
// itself leaves off.
void ShowSampleScreen(platform::core::Scene& scene);

}  // namespace scene
