/*
 * Draws the simulated ads over the game and passes taps back to them. Create builds the whole tree
 * once, with the banner, the full-screen ad and the debugger as hidden branches under one root.
 * Each Update then reads the state of SimulatedAds and shows, hides and fills those branches to
 * match. Taps change nothing here directly: they call SimulatedAds, and the next Update shows the
 * outcome.
 */
#include "scene/AdOverlay.h"

#include <cmath>
#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/SimulatedAds.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "scene/HudAction.h"
#include "scene/HudLooks.h"
#include "scene/PlaceRect.h"

namespace scene {

namespace {

using platform::core::GameObject;
using platform::core::Scene;
using platform::sdk::AdFormat;
using platform::ui::Color;
namespace colors = hud_colors;

// A banner's 320 x 50 at the reference width.
constexpr glm::vec2 kBannerSize{1080, 168};
// Layout positions add up from the root, which sits at the reference's bottom-left corner.
constexpr glm::vec2 kMiddle{540, 960};
constexpr Color kCreativeTop{0.16f, 0.62f, 0.95f, 1.0f};
constexpr Color kAdBadge{1.0f, 0.84f, 0.2f, 1.0f};
constexpr Color kBackdrop{0.03f, 0.02f, 0.08f, 0.85f};

platform::ui::TextLabel& Text(Scene& scene, GameObject& parent, const char* name,
                              glm::vec2 position, float width, float size, bool ink = false) {
  auto& label = PlaceLabel(scene, parent, name, position, width, size);
  if (ink) {
    StyleInk(label, size);
  } else {
    StyleText(label, size);
  }
  return label;
}

}  // namespace

AdOverlay& AdOverlay::Create(Scene& scene, platform::sdk::SimulatedAds& ads) {
  GameObject& root = PlaceRect(scene, nullptr, ad_names::kRoot, {0, 0}, {1080, 1920});
  auto& overlay = root.AddComponent<AdOverlay>();
  // Must be set before Build, which copies the pointer into the button callbacks. The overlay does
  // not own the ads, so they have to outlive it.
  overlay.ads_ = &ads;
  overlay.Build(scene);
  return overlay;
}

void AdOverlay::Build(Scene& scene) {
  GameObject& root = game_object();
  // A local copy for the callbacks to capture by value: they run long after Build has returned,
  // when a reference to a local would dangle.
  platform::sdk::SimulatedAds* ads = ads_;

  // The banner, anchored to the bottom edge like the phone's own. Built first, so a full-screen
  // ad covers it as it covers the game, and takes the touches meant for it.
  banner_ =
      &PlaceTouchable(scene, &root, ad_names::kBanner, {0, kBannerSize.y / 2}, kBannerSize, [this] {
        // Looks the banners up at the time of the tap, since which of them are visible and loaded
        // changes after Build.
        for (const auto& [unit, banner] : ads_->banners()) {
          if (banner.visible && banner.loaded) ads_->ClickBanner(unit);
        }
      });
  // The position given above is provisional: ShowBanner sets both anchor and position whenever a
  // banner is shown.
  banner_->GetComponent<platform::ui::LayoutRect>()->SetAnchor(platform::ui::kAnchorBottom);
  banner_face_ = banner_->GetComponent<platform::ui::Image>();
  banner_face_->look.outline = colors::kInk;
  banner_face_->look.outline_width = 3;
  banner_text_ = &Text(scene, *banner_, "Ad Banner Text", {0, 0}, 1000, 44, true);

  // The full-screen ad: the game dimmed behind a card that is the advertiser's "creative".
  full_screen_ = &PlaceRect(scene, &root, "Ad Full Screen", kMiddle, {1080, 1920});
  auto& backdrop = full_screen_->AddComponent<platform::ui::Image>();
  // The scrim covers what lies beyond the reference on a wider or taller screen.
  StyleFlat(backdrop, kBackdrop, 0);
  backdrop.look.scrim = kBackdrop;
  backdrop.raycast_target = true;  // nothing of the game takes a touch while an ad is up
  // Placed after the backdrop's own object and as its child, so the card wins the touches on it
  // and the backdrop takes the rest.
  GameObject& creative = PlaceTouchable(scene, full_screen_, ad_names::kCreative, {0, -40},
                                        {900, 1380}, [ads] { ads->ClickShown(); });
  StyleButtonFace(*creative.GetComponent<platform::ui::Image>(), kCreativeTop, 48);
  auto& badge = PlaceRect(scene, &creative, "Ad Badge", {-370, 630}, {120, 64})
                    .AddComponent<platform::ui::Image>();
  StyleFlat(badge, kAdBadge, 16);
  Text(scene, badge.game_object(), "Ad Badge Text", {0, 0}, 120, 40, true).SetText("AD");
  title_ = &Text(scene, creative, "Ad Title", {0, 260}, 820, 92);
  network_ = &Text(scene, creative, "Ad Network", {0, 120}, 820, 46);
  auto& star = PlaceRect(scene, &creative, "Ad Picture", {0, -50}, {220, 220})
                   .AddComponent<platform::ui::Image>();
  StyleIcon(star, platform::ui::Shape::kStar, colors::kGold, 8);
  Text(scene, creative, "Ad Call To Action", {0, -230}, 820, 56).SetText("Tap to learn more");
  auto& track = PlaceRect(scene, &creative, "Ad Progress Track", {0, -560}, {760, 36})
                    .AddComponent<platform::ui::Image>();
  StyleFlat(track, {0.05f, 0.03f, 0.15f, 0.6f}, 18);
  // As large as its track; ShowFullScreen moves the bar by its fill amount alone and never resizes
  // it.
  progress_ = &PlaceRect(scene, &track.game_object(), "Ad Progress", {0, 0}, {760, 36})
                   .AddComponent<platform::ui::Image>();
  StyleFlat(*progress_, colors::kGold, 18);
  countdown_ = &Text(scene, creative, "Ad Countdown", {0, -470}, 820, 52);
  // Sits above the card, not on it: the button's centre is at y 960 + 780 = 1740 and its lower
  // edge at 1680, while the card ends at 960 - 40 + 690 = 1610. A tap to close therefore does not
  // land on the creative.
  close_ = &PlaceTouchable(scene, full_screen_, ad_names::kClose, {400, 780}, {120, 120},
                           [ads] { ads->CloseShown(); });
  auto& close_face = *close_->GetComponent<platform::ui::Image>();
  StyleButtonFace(close_face, {0.1f, 0.08f, 0.16f, 0.92f}, 60);
  auto& cross =
      PlaceRect(scene, close_, "Icon", {0, 0}, {64, 64}).AddComponent<platform::ui::Image>();
  StyleIcon(cross, platform::ui::Shape::kClose);

  // The mediation debugger: one line per ad unit.
  debugger_ = &PlaceRect(scene, &root, "Ad Debugger", kMiddle, {960, 1200});
  StyleWindow(debugger_->AddComponent<platform::ui::Image>());
  debugger_->GetComponent<platform::ui::Image>()->raycast_target = true;
  Text(scene, *debugger_, "Ad Debugger Title", {0, 500}, 900, 64).SetText("MEDIATION DEBUGGER");
  debugger_text_ = &PlaceRect(scene, debugger_, "Ad Debugger Lines", {0, 180}, {860, 560})
                        .AddComponent<platform::ui::TextLabel>();
  StyleText(*debugger_text_, 40);
  GameObject& done = PlaceTouchable(scene, debugger_, ad_names::kDebuggerClose, {0, -480},
                                    {420, 140}, [ads] { ads->CloseDebugger(); });
  StyleButtonFace(*done.GetComponent<platform::ui::Image>(), colors::kGreen, 42);
  Text(scene, done, "Label", {0, 0}, 400, 60).SetText("CLOSE");

  // Only the branches are switched off. The root stays active, because its Update is what brings
  // them back.
  full_screen_->SetActive(false);
  banner_->SetActive(false);
  debugger_->SetActive(false);
}

// Polls the state every frame, so no event from the ads has to be caught and a missed frame
// corrects itself.
void AdOverlay::Update() {
  ShowFullScreen();
  ShowBanner();
  ShowDebugger();
}

void AdOverlay::ShowFullScreen() {
  const auto& shown = ads_->shown();
  // SetActive is called only on a change, not on every frame.
  if (full_screen_->active_self() != shown.has_value()) full_screen_->SetActive(shown.has_value());
  if (!shown) return;
  const bool rewarded = shown->format == AdFormat::kRewarded;
  title_->SetText(rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT");
  network_->SetText(shown->info.network_name);
  const double left = ads_->SecondsLeft();
  // Rounded up, so the count reads 1 until the time has fully run out: 3.2 seconds left shows as
  // 4.
  const int whole = static_cast<int>(std::ceil(left));
  // The full length is time left plus time shown: 3.2 left after 1.8 gives 5.0, and the bar stands
  // at 1.8 / 5.0 = 0.36. A length of 0 would divide by zero, so the bar is simply full.
  const double length = left + shown->seconds;
  progress_->SetFillAmount(length > 0 ? static_cast<float>(shown->seconds / length) : 1.0f);
  if (rewarded) {
    countdown_->SetText(shown->rewarded ? "Reward earned!"
                                        : "Reward in " + std::to_string(whole) + " s");
  } else {
    // At zero the text is emptied; the close button's own visibility comes from CanClose, not from
    // this count.
    countdown_->SetText(whole > 0 ? "Close in " + std::to_string(whole) + " s" : "");
  }
  const bool closable = ads_->CanClose();
  if (close_->active_self() != closable) close_->SetActive(closable);
}

void AdOverlay::ShowBanner() {
  const platform::sdk::SimulatedBanner* visible = nullptr;
  std::string unit;
  for (const auto& [ad_unit, banner] : ads_->banners()) {
    if (banner.visible && banner.loaded) {
      // There is one banner object, so with several visible and loaded units the last one in the
      // list is shown.
      visible = &banner;
      unit = ad_unit;
    }
  }
  const bool show = visible != nullptr;
  if (banner_->active_self() != show) banner_->SetActive(show);
  if (!show) return;
  auto* rect = banner_->GetComponent<platform::ui::LayoutRect>();
  // Anchor and position are set together on every update, as the ad unit shown or its place may
  // change while the banner is up.
  const bool top = visible->position == platform::sdk::BannerPosition::kTopCenter;
  rect->SetAnchor(top ? platform::ui::kAnchorTop : platform::ui::kAnchorBottom);
  // The centre lies half a banner height from the edge: 84 at the bottom, 1920 - 84 = 1836 at the
  // top. With the matching anchor the banner touches that screen edge on any screen shape.
  rect->SetAnchoredPosition({kMiddle.x, top ? 1920 - kBannerSize.y / 2 : kBannerSize.y / 2});
  const auto& c = visible->background;
  banner_face_->SetColor({c.r, c.g, c.b, c.a});
  banner_text_->SetText("AD  |  Simulated banner  |  " + unit);
}

void AdOverlay::ShowDebugger() {
  const bool open = ads_->debugger_open();
  if (debugger_->active_self() != open) debugger_->SetActive(open);
  // While closed the lines are not gathered; while open the text is rebuilt each frame, so it
  // follows the ads live.
  if (!open) return;
  std::string text;
  for (const std::string& line : ads_->DebuggerLines()) text += line + "\n";
  debugger_text_->SetText(text);
}

}  // namespace scene
