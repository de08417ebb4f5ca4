/*
 * Finds or creates the single consent screen, switches its panels and carries the player's answers
 * to QuorvanePrivacyManager. A toggle change goes straight to the manager's flag and store, but
 * the SDKs hear of it only when a closing handler calls AllowAll or UpdateTracking. Instance(),
 * Awake and OnDestroy together maintain the static pointer to the current screen. Without a
 * privacy manager the panels still switch, but no choice is read or stored.
 */
#include "game/sdk/QuorvanePrivacyUIManager.h"

#include <string>

#include "game/sdk/QuorvanePrivacyManager.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Button.h"

namespace QuorvaneSDK {

using platform::core::GameObject;
using platform::core::Log;
using platform::core::ObjRef;

thread_local QuorvanePrivacyUIManager* QuorvanePrivacyUIManager::instance = nullptr;

namespace {

// A reference that yields no object is skipped, so a template lacking one panel can still show the
// others.
void SetShown(const ObjRef<GameObject>& object, bool shown) {
  if (GameObject* target = object.get()) target->SetActive(shown);
}

}  // namespace

// A screen marked for destruction counts as gone, so a new one can take its place before OnDestroy
// has cleared the pointer.
bool QuorvanePrivacyUIManager::IsLive(const QuorvanePrivacyUIManager* screen) {
  return screen && !screen->destroy_pending();
}

QuorvanePrivacyUIManager* QuorvanePrivacyUIManager::Instance() {
  if (IsLive(instance)) return instance;
  // The template's own scene is preferred; the privacy manager's scene serves only when the
  // template does not load.
  GameObject* original = platform::core::Resources::Load(kTemplatePath);
  platform::core::Scene* scene = original ? &original->scene() : nullptr;
  if (!scene && QuorvanePrivacyManager::Instance())
    scene = &QuorvanePrivacyManager::Instance()->scene();
  // This also overwrites a pointer to a dying screen with null, which leaves the slot free for the
  // copy made below.
  instance = scene ? scene->FindObjectOfType<QuorvanePrivacyUIManager>() : nullptr;
  if (instance) return instance;
  GameObject* copy =
      scene ? platform::core::Resources::Instantiate(*scene, kTemplatePath) : nullptr;
  // A scene not yet running wakes the copy later; it is the screen all the same.
  if (copy && !instance) instance = copy->GetComponent<QuorvanePrivacyUIManager>();
  if (!instance) Log::Error(std::string("privacy: no consent screen template at ") + kTemplatePath);
  return instance;
}

void QuorvanePrivacyUIManager::Awake() {
  // A second screen removes itself while a live one exists; one that is already being destroyed
  // does not block its successor.
  if (IsLive(instance) && instance != this) {
    scene().Destroy(game_object());
    return;
  }
  instance = this;
}

void QuorvanePrivacyUIManager::Start() {
  if (instance != this) return;
  SetAdvertisingTrackingSettings();
  SetAnalyticsTrackingSettings();
  // After the toggles are set, so starting stores nothing.
  if (analyticsToggle)
    analyticsToggle->on_value_changed().Add(this, &QuorvanePrivacyUIManager::OnAnalyticsToggle);
  if (advertisingToggle)
    advertisingToggle->on_value_changed().Add(this, &QuorvanePrivacyUIManager::OnAdvertisingToggle);
  // Lets OnDestroy skip the removal for a screen that never subscribed, such as a duplicate that
  // left Start early.
  listening_ = true;
}

void QuorvanePrivacyUIManager::OnDestroy() {
  if (listening_) {
    if (analyticsToggle)
      analyticsToggle->on_value_changed().Remove(this,
                                                 &QuorvanePrivacyUIManager::OnAnalyticsToggle);
    if (advertisingToggle)
      advertisingToggle->on_value_changed().Remove(this,
                                                   &QuorvanePrivacyUIManager::OnAdvertisingToggle);
    listening_ = false;
  }
  if (instance == this) instance = nullptr;
}

// Hides nothing first, unlike ShowPrivacySettings, so a panel that is already open stays active.
void QuorvanePrivacyUIManager::ShowConsent() {
  Log::Warning("SHOWING CONSENT PROMPT");
  SetShown(BG, true);
  SetShown(ConsentForm, true);
}

void QuorvanePrivacyUIManager::ShowPrivacySettings() {
  TurnOffPrivacyUI();
  SetShown(BG, true);
  SetShown(ManageDataSettings, true);
}

void QuorvanePrivacyUIManager::AcceptInitialConsent() {
  TurnOffPrivacyUI();
  AllowAll();
}

void QuorvanePrivacyUIManager::OnOpenSettings() { ShowPrivacySettings(); }

void QuorvanePrivacyUIManager::OnCloseSettings() {
  TurnOffPrivacyUI();
  QuorvanePrivacyManager* manager = QuorvanePrivacyManager::Instance();
  // Both getters read the store again, with an absent key counting as on. With analytics stored as
  // 1 and advertising as 0 the test fails and the fix-settings panel opens; a missing manager
  // leads there too.
  if (manager && manager->GetAnalyticsTracking() && manager->GetAdvertisingTracking()) {
    AllowAll();
    return;
  }
  SetShown(BG, true);
  SetShown(FixSettings, true);
}

void QuorvanePrivacyUIManager::OnAcceptTracking() {
  AllowAll();
  TurnOffPrivacyUI();
}

// Every way out of the screen stores what it grants, so the next start applies the same answer:
// the screen, the store and the SDKs agree.
void QuorvanePrivacyUIManager::AllowAll() {
  QuorvanePrivacyManager* manager = QuorvanePrivacyManager::Instance();
  if (!manager) return;
  manager->SetAdvertisingTrackingOn(true);
  manager->SetAnalyticsTrackingOn(true);
  // The setters must come first, because these calls read the stored values back into the toggles.
  // A change event raised here would only store the same value again.
  SetAdvertisingTrackingSettings();
  SetAnalyticsTrackingSettings();
  manager->GrantAdvertisingConsent();
  manager->GrantAnalyticsConsent();
}

void QuorvanePrivacyUIManager::OnSetFinalSettings() {
  TurnOffPrivacyUI();
  if (QuorvanePrivacyManager* manager = QuorvanePrivacyManager::Instance()) {
    // A toggle left untouched stored nothing; its choice is applied, so it is stored too.
    manager->SetAdvertisingTrackingOn(manager->isAdvertisingTrackingActive);
    manager->SetAnalyticsTrackingOn(manager->isAnalyticsTrackingActive);
    // Each choice is passed on separately: analytics on with advertising off grants the first and
    // revokes the second.
    manager->UpdateTracking();
  }
}

void QuorvanePrivacyUIManager::TurnOffPrivacyUI() {
  SetShown(BG, false);
  SetShown(ConsentForm, false);
  SetShown(ManageDataSettings, false);
  SetShown(FixSettings, false);
}

void QuorvanePrivacyUIManager::SetAdvertisingTrackingSettings() {
  QuorvanePrivacyManager* manager = QuorvanePrivacyManager::Instance();
  // The getter also refreshes the manager's flag, so the toggle, the flag and the store match
  // after this line.
  if (manager && advertisingToggle) advertisingToggle->SetIsOn(manager->GetAdvertisingTracking());
}

void QuorvanePrivacyUIManager::SetAnalyticsTrackingSettings() {
  QuorvanePrivacyManager* manager = QuorvanePrivacyManager::Instance();
  if (manager && analyticsToggle) analyticsToggle->SetIsOn(manager->GetAnalyticsTracking());
}

// Takes the state from the toggle itself; the bool handed to OnAdvertisingToggle is dropped.
void QuorvanePrivacyUIManager::AdvertisingToggleValueChanged() {
  QuorvanePrivacyManager* manager = QuorvanePrivacyManager::Instance();
  if (manager && advertisingToggle) manager->SetAdvertisingTrackingOn(advertisingToggle->is_on());
}

void QuorvanePrivacyUIManager::AnalyticsToggleValueChanged() {
  QuorvanePrivacyManager* manager = QuorvanePrivacyManager::Instance();
  if (manager && analyticsToggle) manager->SetAnalyticsTrackingOn(analyticsToggle->is_on());
}

void QuorvanePrivacyButton::Run() {
  // Both the screen and the handler must be set, otherwise the click is ignored.
  if (QuorvanePrivacyUIManager* target = screen.get(); target && handler) (target->*handler)();
}

void QuorvanePrivacyButton::OnEnable() {
  if (auto* button = game_object().GetComponent<platform::ui::Button>())
    button->on_click().Add(this, &QuorvanePrivacyButton::Run);
}

// Undoes OnEnable, so that turning the button off and on again does not leave two subscriptions
// and run the handler twice per click.
void QuorvanePrivacyButton::OnDisable() {
  if (auto* button = game_object().GetComponent<platform::ui::Button>())
    button->on_click().Remove(this, &QuorvanePrivacyButton::Run);
}

}  // namespace QuorvaneSDK
