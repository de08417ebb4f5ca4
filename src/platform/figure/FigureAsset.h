#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace platform::figure {

/// A run of triangles drawn with one material slot; the slot is the primitive's index.
struct MeshPrimitive {
  std::uint32_t first_index = 0, index_count = 0;
  std::string material;              // the file's material name, which names the slot
  glm::vec4 base_color{1, 1, 1, 1};  // the file's colour, shown until a preset sets the slot
};

/// One skinned mesh, its primitives merged into one vertex array.
struct FigureMesh {
  std::string name;
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::u16vec4> joints;  // indices into the skeleton's joints
  std::vector<glm::vec4> weights;    // sum to 1
  std::vector<std::uint32_t> indices;
  std::vector<MeshPrimitive> primitives;
  std::vector<std::string> target_names;
  std::vector<std::vector<glm::vec3>> target_deltas;  // [target][vertex]
  /// The same mesh with fewer triangles (same skeleton, slots and blend shapes), for a figure
  /// seen small: the file's mesh named "<name> far", or none.
  std::shared_ptr<const FigureMesh> far;
};

/// A joint's local transform.
struct JointPose {
  glm::vec3 translation{0};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1};
};

struct Joint {
  std::string name;
  int parent = -1;                // index into the joints, -1 for a root
  glm::mat4 root_from_parent{1};  // transform of non-joint ancestors, for root joints
  glm::mat4 inverse_bind{1};
  JointPose rest;
};

struct Skeleton {
  std::vector<Joint> joints;
  std::vector<int> order;  // parents before children
  int Find(const std::string& name) const;
};

struct FigureEvent {
  float time = 0;  // clip seconds
  std::string function;
};

/// Keyframes of one property of one joint, linear (or stepped) between keys.
struct Channel {
  enum class Path { kTranslation, kRotation, kScale };
  int joint = 0;
  Path path = Path::kRotation;
  bool step = false;
  std::vector<float> times;       // ascending
  std::vector<glm::vec4> values;  // xyz, or a quaternion as xyzw
};

struct FigureClip {
  std::string name;
  float length = 0;  // the last key's time
  std::vector<Channel> channels;
  std::vector<FigureEvent> events;
};

struct FigureAsset {
  std::vector<FigureMesh> meshes;
  Skeleton skeleton;
  std::vector<FigureClip> clips;

  const FigureMesh* FindMesh(const std::string& name) const;
  const FigureClip* FindClip(const std::string& name) const;
};

/// What a figure must hold for the views that drive it.
struct MeshLayout {
  std::string name;
  std::vector<std::string> targets;  // morph target names, in the views' order
  int slots = 1;                     // material slots = primitives
};

struct ClipLayout {
  std::string name;
  std::vector<std::string> events;  // event functions the clip must carry
};

struct FigureLayout {
  std::vector<std::string> joints;
  std::vector<MeshLayout> meshes;
  std::vector<ClipLayout> clips;
};

/// Reads a glTF 2.0 binary figure and checks it against `layout`. An error names the file and
/// the place in it (a JSON pointer such as /meshes/0) and says what was expected there.
core::Result<FigureAsset> LoadFigure(const std::filesystem::path& file, const FigureLayout& layout);

/// The same from bytes in memory; `name` stands for the file in errors.
core::Result<FigureAsset> LoadFigureFromMemory(const std::vector<unsigned char>& bytes,
                                               const std::string& name, const FigureLayout& layout);

}  // namespace platform::figure
