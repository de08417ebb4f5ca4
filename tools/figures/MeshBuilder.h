#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

namespace figures {

/// A rounded, tapered capsule from `a` (radius ra) to `b` (radius rb); a == b makes an
/// ellipsoid. `squash` scales the cross-section across (x), along the axis (y) and in depth (z).
struct Blob {
  glm::vec3 a{0}, b{0};
  float ra = 1, rb = 1;
  glm::vec3 squash{1};
  glm::vec3 front{0, 0, 1};  // the depth direction of the cross-section
};

/// One piece of a figure: a blob in a material slot, bound to a joint (blending into `joint_b`
/// toward its end), with the shape it takes at full weight of each morph target.
struct Part {
  Blob shape;
  int slot = 0;
  int joint = 0, joint_b = -1;
  int around = 8, rings = 6;  // tessellation
  std::vector<std::pair<int, Blob>> morphs;
};

struct Vertex {
  glm::vec3 position, normal;
  glm::vec2 uv;
  std::array<std::uint8_t, 4> joints{};
  glm::vec4 weights{1, 0, 0, 0};
};

/// A mesh as written: shared vertices, one index list per slot, morph deltas per target.
struct BuiltMesh {
  std::string name;
  bool far = false;  // for a figure seen small: every part with fewer sides and rings
  std::vector<Vertex> vertices;
  std::vector<std::vector<std::uint32_t>> slots;
  std::vector<std::string> target_names;
  std::vector<std::vector<glm::vec3>> deltas;  // [target][vertex]
  std::vector<std::string> slot_names;
  std::vector<glm::vec4> slot_colors;
};

/// The name of the far version of mesh `name` in a figure file.
std::string FarName(const std::string& name);

/// Adds `part` to `mesh`: its vertices skinned to its joints, its triangles to its slot, its
/// morph deltas to their targets.
void AddPart(BuiltMesh& mesh, const Part& part);
/// The same part on the figure's other side (x mirrored, joints swapped by `mirror_joint`).
Part Mirrored(const Part& part, const std::vector<int>& mirror_joint);

}  // namespace figures
