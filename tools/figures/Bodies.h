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
};

/// Female body 0 to 3 of the player's side; male body 0 to 3 of the enemy's.
Figure Woman(int body);
Figure Man(int body);

/// How far the talon's claws reach per unit of view weight on the hands shape: with the target
/// distance as the weight, the nails grow about half-way to the target.
inline constexpr float kClawReachPerWeight = 0.5f;

}  // namespace figures
