#include "platform/services/SdkSecret.h"

#include <cstdlib>

namespace platform::sdk {

SdkSecret SdkSecret::FromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  return SdkSecret(value ? value : "");
}

std::string SdkSecret::Mask(const std::string& value) {
  if (value.empty()) return "<unset>";
  std::string text = "(";
  text.append(std::to_string(value.size())).append(" chars");
  // Two characters of a long key tell keys apart and give an attacker next to nothing.
  if (value.size() >= 12) text.append(", ...").append(value, value.size() - 2, 2);
  text.push_back(')');
  return text;
}

}  // namespace platform::sdk
