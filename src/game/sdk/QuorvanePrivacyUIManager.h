#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/widgets/Toggle.h"

namespace QuorvaneSDK {

// The consent screen: a backdrop and three panels (prompt, data settings with two toggles, fix
// settings) on a template loaded by path, created when first needed.
class QuorvanePrivacyUIManager : public platform::core::Behaviour<QuorvanePrivacyUIManager> {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/Quorvane Privacy UI";

  QuorvanePrivacyUIManager() = default;
  QuorvanePrivacyUIManager(const QuorvanePrivacyUIManager& other)
      : Behaviour(other),
        BG(other.BG),
        ConsentForm(other.ConsentForm),
        ManageDataSettings(other.ManageDataSettings),
        FixSettings(other.FixSettings),
        analyticsToggle(other.analyticsToggle),
        advertisingToggle(other.advertisingToggle) {}

  platform::core::ObjRef<platform::core::GameObject> BG;
  platform::core::ObjRef<platform::core::GameObject> ConsentForm;
  platform::core::ObjRef<platform::core::GameObject> ManageDataSettings;
  platform::core::ObjRef<platform::core::GameObject> FixSettings;
  platform::core::ObjRef<platform::ui::Toggle> analyticsToggle;
  platform::core::ObjRef<platform::ui::Toggle> advertisingToggle;

  // The live screen, found in the template's scene or made from the template; none (with an
  // error logged) when neither exists.
  static QuorvanePrivacyUIManager* Instance();

  void ShowConsent();
  void ShowPrivacySettings();
  void AcceptInitialConsent();
  void OnOpenSettings();
  void OnCloseSettings();
  void OnAcceptTracking();
  void OnSetFinalSettings();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static thread_local QuorvanePrivacyUIManager* instance;

  static bool IsLive(const QuorvanePrivacyUIManager* screen);
  void TurnOffPrivacyUI();
  void AllowAll();
  void SetAdvertisingTrackingSettings();
  void SetAnalyticsTrackingSettings();
  void AdvertisingToggleValueChanged();
  void AnalyticsToggleValueChanged();
  void OnAdvertisingToggle(bool) { AdvertisingToggleValueChanged(); }
  void OnAnalyticsToggle(bool) { AnalyticsToggleValueChanged(); }
  bool listening_ = false;
};

// A template button's link to its screen handler. Subscribes when enabled, since a copied
// button starts without listeners.
class QuorvanePrivacyButton : public platform::core::Behaviour<QuorvanePrivacyButton> {
 public:
  using Handler = void (QuorvanePrivacyUIManager::*)();
  platform::core::ObjRef<QuorvanePrivacyUIManager> screen;
  Handler handler = nullptr;

  void Run();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace QuorvaneSDK
