#pragma once

#include <string>

namespace platform::sdk {

/// Receives what the attribution service found out about this install.
class AttributionListener {
 public:
  virtual ~AttributionListener() = default;
  virtual void OnConversionDataSuccess(const std::string& conversion_data) = 0;
  virtual void OnConversionDataFail(const std::string& error) = 0;
  virtual void OnAppOpenAttribution(const std::string& attribution_data) = 0;
  virtual void OnAppOpenAttributionFailure(const std::string& error) = 0;
};

/// The install attribution SDK as the game sees it. Main thread only; results reach the
/// listener from Pump.
class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;

  virtual void SetCollectAndroidId(bool collect) = 0;
  virtual void SetCollectImei(bool collect) = 0;
  virtual void SetDebugLog(bool on) = 0;
  /// `listener` may be null; otherwise it must stay alive until Initialize is called again, it
  /// is removed or the backend is gone. The developer key is a secret: a backend never logs it.
  virtual void Initialize(const std::string& dev_key, const std::string& app_id,
                          AttributionListener* listener) = 0;
  virtual void Start() = 0;
  /// Forgets `listener` if it is the one held, so its results are no longer delivered; another
  /// listener stays.
  virtual void RemoveListener(const AttributionListener* listener) = 0;
  /// A line of the SDK's own log.
  virtual void Log(const std::string& tag, const std::string& text) = 0;

  virtual void Pump(float unscaled_seconds) = 0;

 protected:
  AttributionSdk() = default;
  AttributionSdk(const AttributionSdk&) = default;
  AttributionSdk& operator=(const AttributionSdk&) = default;
};

AttributionSdk& Attribution();

class ScopedAttributionBackend {
 public:
  explicit ScopedAttributionBackend(AttributionSdk& backend);
  ~ScopedAttributionBackend();
  ScopedAttributionBackend(const ScopedAttributionBackend&) = delete;
  ScopedAttributionBackend& operator=(const ScopedAttributionBackend&) = delete;

 private:
  AttributionSdk* previous_;
};

}  // namespace platform::sdk
