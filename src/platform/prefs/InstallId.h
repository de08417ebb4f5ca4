#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform::prefs {

class PrefStore;

/// The four store keys that hold this installation's random identifier, 32 bits each.
inline constexpr std::array<std::string_view, 4> kInstallIdKeys = {"install_id_0", "install_id_1",
                                                                   "install_id_2", "install_id_3"};

/// This installation's identifier as a version-4 UUID text ("1b4e28ba-2fa1-4d3b-a3f5-...").
/// Created from the system's random source the first time it is asked for and kept in `store`
/// (committed with the store's next commit); a part that is missing is made anew, the parts
/// present are never rewritten. Never derived from the hardware, and never from the game's
/// random numbers, so asking for it changes no game.
std::string InstallId(PrefStore& store);

}  // namespace platform::prefs
