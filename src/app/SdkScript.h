#pragma once

#include <string>

namespace scene {
class GameSession;
}

namespace app::sdk_script {

// `sdk`: what the SDK layer's managers hold and what the simulated backends were told, as one
// line of JSON, one key per manager. Reads only: nothing is created or sent.
std::string StateJson(scene::GameSession& session);

}  // namespace app::sdk_script
