#include "platform/prefs/InstallId.h"

#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/prefs/PrefStore.h"

namespace platform::prefs {

std::string InstallId(PrefStore& store) {
  std::array<std::uint32_t, 4> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!store.HasKey(kInstallIdKeys[i])) {
      std::random_device random;
      store.SetInt(kInstallIdKeys[i], static_cast<int>(static_cast<std::uint32_t>(random())));
    }
    parts[i] = static_cast<std::uint32_t>(store.GetInt(kInstallIdKeys[i]));
  }
  // The version and variant bits are set on the way out, so any stored bits read as a UUID.
  parts[1] = (parts[1] & 0xFFFF0FFFu) | 0x00004000u;
  parts[2] = (parts[2] & 0x3FFFFFFFu) | 0x80000000u;
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x", parts[0], parts[1] >> 16,
                parts[1] & 0xFFFFu, parts[2] >> 16, parts[2] & 0xFFFFu, parts[3]);
  return text;
}

}  // namespace platform::prefs
