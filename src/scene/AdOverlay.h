#pragma once

#include "platform/core/Component.h"

namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core
namespace platform::sdk {
class SimulatedAds;
}
namespace platform::ui {
class Image;
class TextLabel;
}  // namespace platform::ui

namespace scene {

// Names of the overlay's buttons, for `press` and the automation docs.
namespace ad_names {
inline constexpr const char* kRoot = "Ad Overlay";
inline constexpr const char* kCreative = "Ad Creative";
inline constexpr const char* kClose = "Ad Close";
inline constexpr const char* kBanner = "Ad Banner";
inline constexpr const char* kDebuggerClose = "Ad Debugger Close";
}  // namespace ad_names

// Draws what the simulated ad network has on screen, over the game and apart from the HUD: a
// full-screen interstitial or rewarded video with its close button (once it may be closed) and
// countdown, the banners at their edge, the mediation debugger. Its buttons talk to the network
// as a player's finger on a real ad would. A headless game has the same objects, undrawn.
class AdOverlay : public platform::core::Behaviour<AdOverlay> {
 public:
  // Builds the overlay as a root of `scene`; call after the HUD so it lies on top of it.
  static AdOverlay& Create(platform::core::Scene& scene, platform::sdk::SimulatedAds& ads);

  void Update() override;

 private:
  void Build(platform::core::Scene& scene);
  void ShowFullScreen();
  void ShowBanner();
  void ShowDebugger();

  // The network outlives the scene, and the rest is what Build made under this overlay: plain
  // pointers, by the exemption in ObjRef.h.
  platform::sdk::SimulatedAds* ads_ = nullptr;
  platform::core::GameObject* full_screen_ = nullptr;
  platform::ui::TextLabel* title_ = nullptr;
  platform::ui::TextLabel* network_ = nullptr;
  platform::ui::TextLabel* countdown_ = nullptr;
  platform::ui::Image* progress_ = nullptr;
  platform::core::GameObject* close_ = nullptr;
  platform::core::GameObject* banner_ = nullptr;
  platform::ui::Image* banner_face_ = nullptr;
  platform::ui::TextLabel* banner_text_ = nullptr;
  platform::core::GameObject* debugger_ = nullptr;
  platform::ui::TextLabel* debugger_text_ = nullptr;
};

}  // namespace scene
