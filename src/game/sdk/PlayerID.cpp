/*
 * Asks the engine for the device identifier on a thread's first call and keeps it; the returned
 * reference is good until Forget empties the slot.
 */
#include "game/sdk/PlayerID.h"

#include <optional>

#include "platform/core/Application.h"

namespace QuorvaneSDK {

namespace {
std::optional<std::string>& StoredId() {
  thread_local std::optional<std::string> _ID;
  return _ID;
}
}  // namespace

const std::string& PlayerID::ID() {
  std::optional<std::string>& id = StoredId();
  if (!id) id = platform::core::Application::device_unique_identifier();
  return *id;
}

void PlayerID::Forget() { StoredId().reset(); }

}  // namespace QuorvaneSDK
