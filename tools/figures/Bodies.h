#pragma once

#include <string>
#include <vector>

#include "MeshBuilder.h"
#include "Rig.h"

namespace figures {

/// How a body moves in its clips.
enum class Style { kPunch, kClaw, kSlam, kThrow, kWhip };

struct Figure {
  std::string name;
  Build build;
  Style style = Style::kPunch;
  bool guard = false;  // idles with raised fists
  std::vector<BuiltMesh> meshes;
  std::vector<BuiltMesh> far_meshes;  // the same meshes made lighter, for a figure seen small
};

/// Female body 0 to 3 of the player's side; male body 0 to 3 of the enemy's; `far` makes
/// every mesh a far one (named by FarName).
Figure Woman(int body, bool far = false);
Figure Man(int body, bool far = false);

/// How far the talon's claws reach per unit of view weight on the hands shape: with the target
/// distance as the weight, the nails grow about half-way to the target.
inline constexpr float kClawReachPerWeight = 0.5f;

}  // namespace figures
