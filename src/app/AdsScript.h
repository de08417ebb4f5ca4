#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace scene {
class GameSession;
}

namespace app {

// The `ads ...` script commands: they drive the session's simulated ad network as the game
// code and the player would, and force what the network answers next.
namespace ads_script {

// `ads ready`: initialises the SDK if nobody has, and ends its start-up delay.
platform::core::Status Ready(scene::GameSession& session);
// `ads fill UNIT`, `ads fail UNIT [CODE]`: the next load of UNIT fills, or fails with CODE.
platform::core::Status Next(scene::GameSession& session, bool fill,
                            const std::vector<std::string_view>& args);
// `ads load|show FORMAT UNIT`, FORMAT interstitial, rewarded or banner (a banner is created at
// the bottom centre on white, then shown).
platform::core::Status Request(scene::GameSession& session, bool show, std::string_view format,
                               std::string_view unit);
// `ads finish`, `ads abandon`: the shown ad watched to its end and closed, or closed at once.
platform::core::Status EndShown(scene::GameSession& session, bool watched);
// `ads state`: the network's state as one line of JSON.
std::string StateJson(scene::GameSession& session);

}  // namespace ads_script
}  // namespace app
