/*
 * Writes each fuzz input to a settings file in the scratch folder and loads it from there, with
 * log output to stderr off.
 */
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/services/AdsSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::Scratch() / platform::sdk::kAdsSettingsFile;
  fuzz::WriteFile(file, fuzz::Bytes(data, size));
  (void)platform::sdk::LoadAdsSettings(file);
  return 0;
}
