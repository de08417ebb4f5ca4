/*
 * Turns a binary glTF file into a FigureAsset with the meshes and clips a FigureLayout asks for,
 * or into a one-line Error that says where the file differs from it. Both loaders hand their bytes
 * to Parse, which lets tinygltf build a Model and then runs a Reader over it. The Reader takes the
 * skeleton first, because vertices are checked against its joint count and animation channels are
 * matched through its node-to-joint map; meshes and clips follow in layout order. ReadAccessor and
 * ReadIndices supply the numbers as flat arrays, and the first failing step ends the load, so no
 * partly filled asset is returned.
 */
#include "platform/figure/FigureAsset.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "platform/core/FileBytes.h"
#include "platform/figure/GltfAccess.h"

namespace platform::figure {

using core::Error;
using core::Result;
using core::Status;

// Linear search with an exact match. The first of several equally named joints wins, and -1 means
// there is none.
int Skeleton::Find(const std::string& name) const {
  for (std::size_t i = 0; i < joints.size(); ++i) {
    if (joints[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer aims into `meshes`, so it holds only while that vector is neither changed nor
// destroyed. Null means there is no such mesh.
const FigureMesh* FigureAsset::FindMesh(const std::string& name) const {
  for (const FigureMesh& mesh : meshes) {
    if (mesh.name == name) return &mesh;
  }
  return nullptr;
}

// Returns a pointer into `clips` with the same lifetime rule as FindMesh, or null.
const FigureClip* FigureAsset::FindClip(const std::string& name) const {
  for (const FigureClip& clip : clips) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

namespace {

// Far beyond any phone figure; past it a file is a mistake, not art.
constexpr std::uintmax_t kMaxFigureBytes = 64u << 20;

// Builds the JSON pointer used in errors: Ptr("meshes", 2) gives "/meshes/2".
std::string Ptr(const char* array, std::size_t index) {
  return std::string("/") + array + "/" + std::to_string(index);
}

// Joins names for error messages: "hip" and "knee" give "hip, knee", and an empty list gives an
// empty string.
std::string List(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// The node's transform relative to its parent. A full matrix wins over separate properties; a
// property whose size is wrong or zero counts as absent and leaves its part as identity.
glm::mat4 LocalMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    glm::mat4 m;
    // glTF and glm both store matrices column by column, so the 16 numbers copy over in order.
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(node.matrix[i]);
    return m;
  }
  // Each step multiplies on the right, giving translation * rotation * scale: a point is scaled
  // first and moved last.
  glm::mat4 m(1);
  if (node.translation.size() == 3) {
    m = glm::translate(m, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
  }
  if (node.rotation.size() == 4) {
    // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first, hence
    // index 3 before 0, 1 and 2.
    m *= glm::mat4_cast(
        glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                  static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
  }
  if (node.scale.size() == 3) {
    m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
  }
  return m;
}

// The same node data as LocalMatrix, but kept as separate parts so that clips can replace one of
// them and leave the others at rest.
JointPose RestPose(const tinygltf::Node& node) {
  JointPose pose;
  if (node.matrix.size() == 16) {
    // Joints given as matrices keep them whole in translation and rotation; no shear expected.
    const glm::mat4 m = LocalMatrix(node);
    pose.translation = glm::vec3(m[3]);
    // The length of each basis column is the scale along that axis: a second column of (0, 2, 0)
    // gives a y scale of 2.
    pose.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                  glm::length(glm::vec3(m[2]))};
    // quat_cast expects a pure rotation, so the scale is divided out first; the column (0, 2, 0)
    // becomes (0, 1, 0).
    pose.rotation =
        glm::quat_cast(glm::mat3(glm::vec3(m[0]) / pose.scale.x, glm::vec3(m[1]) / pose.scale.y,
                                 glm::vec3(m[2]) / pose.scale.z));
    return pose;
  }
  // Properties the node lacks keep JointPose's defaults: no translation, no rotation, scale 1.
  if (node.translation.size() == 3) {
    pose.translation = glm::vec3(node.translation[0], node.translation[1], node.translation[2]);
  }
  if (node.rotation.size() == 4) {
    pose.rotation =
        glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                  static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
  }
  if (node.scale.size() == 3) pose.scale = glm::vec3(node.scale[0], node.scale[1], node.scale[2]);
  return pose;
}

// Carries one load from Model to FigureAsset. It holds references to the model and the layout, so
// both must outlive it, and Read moves the result out, so a Reader serves for one call.
class Reader {
 public:
  Reader(const tinygltf::Model& model, const FigureLayout& layout)
      : model_(model), layout_(layout) {}

  // The skeleton has to come first: ReadVertices needs the joint count, and ReadChannel needs
  // joint_of_node_. Meshes and clips that the layout does not name are left out without an error.
  Result<FigureAsset> Read() {
    if (Status s = ReadSkeleton(); !s) return s.error();
    for (const MeshLayout& mesh : layout_.meshes) {
      if (Status s = ReadMesh(mesh); !s) return s.error();
    }
    for (const ClipLayout& clip : layout_.clips) {
      if (Status s = ReadClip(clip); !s) return s.error();
    }
    // asset_ is a member, so a plain return would copy all the vertex data; the move hands it
    // over.
    return std::move(asset_);
  }

 private:
  // Fills the joints in the skin's own order, then links parents, checks the layout's names and
  // computes the evaluation order.
  Status ReadSkeleton() {
    if (model_.skins.size() != 1) {
      return Error{"expected one skin, found " + std::to_string(model_.skins.size()), "/skins"};
    }
    const tinygltf::Skin& skin = model_.skins[0];
    // glTF nodes list their children only, so this builds the reverse table: the parent of each
    // node, or -1 for a root. Child indices outside the node list are skipped.
    std::vector<int> parent_node(model_.nodes.size(), -1);
    for (std::size_t n = 0; n < model_.nodes.size(); ++n) {
      for (int child : model_.nodes[n].children) {
        if (child >= 0 && child < static_cast<int>(parent_node.size())) {
          parent_node[child] = static_cast<int>(n);
        }
      }
    }
    std::vector<float> inverse;
    // The inverse bind matrices are optional in glTF; without them each joint keeps the identity
    // from Joint's default.
    if (skin.inverseBindMatrices >= 0) {
      auto read = ReadAccessor(model_, skin.inverseBindMatrices, 16);
      if (!read) return read.error();
      inverse = std::move(read.value());
      // Guards the &inverse[j * 16] access below: 20 joints need exactly 320 floats.
      if (inverse.size() != skin.joints.size() * 16) {
        return Error{"expected one inverse bind matrix per joint", "/skins/0/inverseBindMatrices"};
      }
    }
    Skeleton& skeleton = asset_.skeleton;
    // Joint j must stay at position j of the skin's list, because JOINTS_0 values in the vertices
    // index that list. Sorting therefore happens in `order`, not in `joints`.
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
      const int node_index = skin.joints[j];
      if (node_index < 0 || node_index >= static_cast<int>(model_.nodes.size())) {
        return Error{"expected a node", "/skins/0/joints/" + std::to_string(j)};
      }
      const tinygltf::Node& node = model_.nodes[node_index];
      Joint joint;
      joint.name = node.name;
      joint.rest = RestPose(node);
      if (!inverse.empty()) joint.inverse_bind = glm::make_mat4(&inverse[j * 16]);
      skeleton.joints.push_back(joint);
      joint_of_node_[node_index] = static_cast<int>(j);
    }
    // A second pass, since a parent may stand later in the skin's list than its child and
    // joint_of_node_ is complete only now.
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
      Joint& joint = skeleton.joints[j];
      int up = parent_node[skin.joints[j]];
      // Climbs from the joint over nodes that are not joints until it meets a joint or runs out of
      // parents. Each ancestor multiplies on the left: for A > B > joint the product is first B,
      // then A * B.
      while (up >= 0 && !joint_of_node_.count(up)) {
        joint.root_from_parent = LocalMatrix(model_.nodes[up]) * joint.root_from_parent;
        up = parent_node[up];
      }
      if (up >= 0) {
        joint.parent = joint_of_node_[up];
        joint.root_from_parent = glm::mat4(1);  // joints under joints take no outside transform
      }
    }
    // The layout's joints are a minimum; the skin may hold others, and they are kept.
    for (const std::string& name : layout_.joints) {
      if (skeleton.Find(name) < 0) {
        return Error{"expected a joint named '" + name + "' (joints: " + List(layout_.joints) + ")",
                     "/skins/0/joints"};
      }
    }
    return OrderJoints();
  }

  // Fills `order` so that a parent comes before its children, which lets model-space transforms be
  // computed in a single pass. With parents {1, -1, 1} the depths are {1, 0, 1} and the order is
  // {1, 0, 2}.
  Status OrderJoints() {
    Skeleton& skeleton = asset_.skeleton;
    std::vector<int> depth(skeleton.joints.size(), -1);
    for (std::size_t j = 0; j < skeleton.joints.size(); ++j) {
      int d = 0;
      for (int up = skeleton.joints[j].parent; up >= 0; up = skeleton.joints[up].parent) {
        // In a tree of n joints no joint has more than n - 1 ancestors, so counting past n proves
        // a loop. Without this test the climb would never end.
        if (++d > static_cast<int>(skeleton.joints.size())) {
          return Error{"expected the joints to form a tree", "/skins/0/joints"};
        }
      }
      depth[j] = d;
      skeleton.order.push_back(static_cast<int>(j));
    }
    // Sorts by depth; being stable, it leaves joints of equal depth in the skin's order, so the
    // result is the same for each load of a file.
    std::stable_sort(skeleton.order.begin(), skeleton.order.end(),
                     [&](int a, int b) { return depth[a] < depth[b]; });
    return {};
  }

  // Finds the first mesh with this name in the file. `index` is written only on success and serves
  // to build the error place.
  const tinygltf::Mesh* FindMesh(const std::string& name, std::size_t& index) const {
    for (std::size_t m = 0; m < model_.meshes.size(); ++m) {
      if (model_.meshes[m].name == name) {
        index = m;
        return &model_.meshes[m];
      }
    }
    return nullptr;
  }

  // Blend-shape names live in the mesh's extras by convention, not in the glTF core. Missing
  // extras or a value that is not an array give an empty list.
  static std::vector<std::string> TargetNames(const tinygltf::Mesh& mesh) {
    std::vector<std::string> names;
    if (mesh.extras.Has("targetNames")) {
      const tinygltf::Value& list = mesh.extras.Get("targetNames");
      for (std::size_t i = 0; list.IsArray() && i < list.ArrayLen(); ++i) {
        // An entry that is not a string becomes an empty name instead of being dropped, so that
        // later names keep their positions and the comparison with the layout stays true.
        names.push_back(list.Get(static_cast<int>(i)).IsString()
                            ? list.Get(static_cast<int>(i)).Get<std::string>()
                            : std::string());
      }
    }
    return names;
  }

  // Reads the mesh the layout names and, if the file has one, its reduced twin. The near mesh is
  // required, the far one optional.
  Status ReadMesh(const MeshLayout& layout) {
    std::size_t m = 0;
    const tinygltf::Mesh* mesh = FindMesh(layout.name, m);
    if (!mesh) return Error{"expected a mesh named '" + layout.name + "'", "/meshes"};
    FigureMesh out;
    if (Status s = ReadMeshAt(*mesh, m, layout.name, layout, out); !s) return s;
    const std::string far_name = layout.name + " far";
    // For "body" this looks for "body far". A far mesh that exists must pass the same slot and
    // blend-shape checks, and one that fails them refuses the whole figure.
    if (const tinygltf::Mesh* far_mesh = FindMesh(far_name, m)) {
      auto far = std::make_shared<FigureMesh>();
      if (Status s = ReadMeshAt(*far_mesh, m, far_name, layout, *far); !s) return s;
      out.far = std::move(far);
    }
    asset_.meshes.push_back(std::move(out));
    return {};
  }

  // Mesh `m` of the file, named `name`, checked against `layout`'s slots and blend shapes.
  Status ReadMeshAt(const tinygltf::Mesh& mesh, std::size_t m, const std::string& name,
                    const MeshLayout& layout, FigureMesh& out) {
    // Errors carry both the index and the name, as in "/meshes/2 (body)".
    const std::string place = Ptr("meshes", m) + " (" + name + ")";
    if (static_cast<int>(mesh.primitives.size()) != layout.slots) {
      return Error{"expected " + std::to_string(layout.slots) +
                       " primitives, one per material slot, found " +
                       std::to_string(mesh.primitives.size()),
                   place};
    }
    const std::vector<std::string> names = TargetNames(mesh);
    // Each primitive is checked before vertices are read, so the merged arrays are not begun for a
    // mesh whose blend shapes do not fit.
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
      const std::size_t targets = mesh.primitives[p].targets.size();
      const std::string at = place + "/primitives/" + std::to_string(p);
      const std::string expected = layout.targets.empty() ? "none" : List(layout.targets);
      if (targets != layout.targets.size()) {
        return Error{"expected " + std::to_string(layout.targets.size()) + " blend shapes (" +
                         expected + "), found " + std::to_string(targets),
                     at};
      }
      // The comparison includes the order: target t of the file is stored as target t of the
      // layout, and views address blend shapes by that index.
      if (targets > 0 && names != layout.targets) {
        return Error{"expected blend shapes named " + expected + " in extras.targetNames, found " +
                         (names.empty() ? "no names" : List(names)),
                     place + "/extras/targetNames"};
      }
    }
    out.name = name;
    out.target_names = layout.targets;
    // One delta list per target must exist before ReadVertices, which indexes this vector by
    // target number.
    out.target_deltas.resize(layout.targets.size());
    // Maps a POSITION accessor to the first merged vertex it produced. It lives for one mesh,
    // because its values are offsets into that mesh's arrays.
    std::map<int, std::uint32_t> base_of_positions;
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
      const std::string at = place + "/primitives/" + std::to_string(p);
      if (Status s = ReadPrimitive(mesh.primitives[p], at, base_of_positions, out); !s) {
        return s;
      }
    }
    return {};
  }

  // The accessor index of a named vertex attribute, or -1 if the primitive lacks it.
  int Attribute(const tinygltf::Primitive& p, const char* name) const {
    const auto found = p.attributes.find(name);
    return found == p.attributes.end() ? -1 : found->second;
  }

  // Appends one primitive to the merged mesh: its vertices if they are new, its indices shifted to
  // the merged array, and a MeshPrimitive marking its run of indices.
  Status ReadPrimitive(const tinygltf::Primitive& p, const std::string& place,
                       std::map<int, std::uint32_t>& base_of_positions, FigureMesh& out) {
    // A mode of -1 means unset, and glTF's default is triangles. Strips, fans, lines and points
    // are refused.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
      return Error{"expected triangles", place + "/mode"};
    }
    const int position = Attribute(p, "POSITION");
    if (position < 0) return Error{"expected a POSITION attribute", place + "/attributes"};
    if (Attribute(p, "JOINTS_0") < 0 || Attribute(p, "WEIGHTS_0") < 0) {
      return Error{"expected JOINTS_0 and WEIGHTS_0 (a skinned mesh)", place + "/attributes"};
    }
    std::uint32_t base = static_cast<std::uint32_t>(out.positions.size());
    if (const auto shared = base_of_positions.find(position); shared != base_of_positions.end()) {
      base = shared->second;  // primitives sharing their vertices: only the indices differ
    } else {
      base_of_positions[position] = base;
      if (Status s = ReadVertices(p, place, out); !s) return s;
    }
    const std::uint32_t vertex_count = static_cast<std::uint32_t>(out.positions.size()) - base;
    MeshPrimitive prim;
    prim.first_index = static_cast<std::uint32_t>(out.indices.size());
    if (p.indices >= 0) {
      auto indices = ReadIndices(model_, p.indices, 1);
      if (!indices) return indices.error().Within(place + "/indices");
      for (std::uint32_t i : indices.value()) {
        if (i >= vertex_count) {
          return Error{"expected vertex indices below " + std::to_string(vertex_count) +
                           ", found " + std::to_string(i),
                       place + "/indices"};
        }
        // File indices count from the primitive's own first vertex. With base 100, index 5 becomes
        // 105.
        out.indices.push_back(base + i);
      }
    } else {
      // A primitive without indices draws its vertices in stored order, so the equivalent indices
      // are written out and consumers always find an index run.
      for (std::uint32_t i = 0; i < vertex_count; ++i) out.indices.push_back(base + i);
    }
    prim.index_count = static_cast<std::uint32_t>(out.indices.size()) - prim.first_index;
    if (prim.index_count % 3 != 0) return Error{"expected whole triangles", place + "/indices"};
    // Without a valid material the primitive keeps an empty material name and white.
    if (p.material >= 0 && p.material < static_cast<int>(model_.materials.size())) {
      const tinygltf::Material& material = model_.materials[p.material];
      prim.material = material.name;
      const auto& c = material.pbrMetallicRoughness.baseColorFactor;
      if (c.size() == 4) prim.base_color = glm::vec4(c[0], c[1], c[2], c[3]);
    }
    // Appended in file order, since a primitive's position in this list is its material slot.
    out.primitives.push_back(prim);
    return {};
  }

  // Appends `count` values of one attribute to `out`; N must be T's number of components. The
  // vertex arrays run in parallel, so it has to add exactly `count` elements or fail.
  template <class T, int N>
  Status Attr(const tinygltf::Primitive& p, const char* name, const std::string& place,
              std::size_t count, std::vector<T>& out, bool required) {
    const int index = Attribute(p, name);
    if (index < 0) {
      if (required) return Error{std::string("expected a ") + name + " attribute", place};
      // A missing optional attribute is filled with zeros to keep later vertices aligned with
      // their positions.
      out.resize(out.size() + count, T(0));
      return {};
    }
    auto data = ReadAccessor(model_, index, N);
    if (!data) return data.error().Within(place + "/" + name);
    // The accessor's numbers come flat: 50 vertices with two components each need 100 floats.
    if (data.value().size() != count * N) {
      return Error{"expected " + std::to_string(count) + " elements like POSITION",
                   place + "/" + name};
    }
    for (std::size_t i = 0; i < count; ++i) {
      T v;
      for (int c = 0; c < N; ++c) v[c] = data.value()[i * N + c];
      out.push_back(v);
    }
    return {};
  }

  // Appends one set of vertices to each parallel array. POSITION sets the count that the other
  // attributes and the morph targets must match.
  Status ReadVertices(const tinygltf::Primitive& p, const std::string& place, FigureMesh& out) {
    const std::string attrs = place + "/attributes";
    auto positions = ReadAccessor(model_, Attribute(p, "POSITION"), 3);
    if (!positions) return positions.error().Within(attrs + "/POSITION");
    const std::size_t count = positions.value().size() / 3;
    // Vertices of earlier primitives come before this position, so vertex i of this primitive is
    // at first + i in the merged arrays.
    const std::size_t first = out.positions.size();
    for (std::size_t i = 0; i < count; ++i)
      out.positions.push_back(glm::make_vec3(&positions.value()[i * 3]));
    if (Status s = Attr<glm::vec3, 3>(p, "NORMAL", attrs, count, out.normals, false); !s) return s;
    if (Status s = Attr<glm::vec2, 2>(p, "TEXCOORD_0", attrs, count, out.uvs, false); !s) return s;
    // Weights must be read before the joints, because the loop below uses them to tell which joint
    // indices matter.
    if (Status s = Attr<glm::vec4, 4>(p, "WEIGHTS_0", attrs, count, out.weights, true); !s)
      return s;
    auto joints = ReadIndices(model_, Attribute(p, "JOINTS_0"), 4);
    if (!joints) return joints.error().Within(attrs + "/JOINTS_0");
    if (joints.value().size() != count * 4) {
      return Error{"expected " + std::to_string(count) + " elements like POSITION",
                   attrs + "/JOINTS_0"};
    }
    const std::size_t joint_count = asset_.skeleton.joints.size();
    for (std::size_t i = 0; i < count; ++i) {
      glm::u16vec4 j;
      for (int c = 0; c < 4; ++c) {
        const std::uint32_t k = joints.value()[i * 4 + c];
        // Exporters may leave arbitrary indices in unused influences. An index past the skeleton
        // is an error only if its weight is not 0; otherwise it becomes joint 0, which keeps
        // palette lookups in range and adds nothing.
        if (k >= joint_count && out.weights[first + i][c] != 0) {
          return Error{"expected joint indices below " + std::to_string(joint_count) + ", found " +
                           std::to_string(k),
                       attrs + "/JOINTS_0"};
        }
        j[c] = static_cast<std::uint16_t>(k < joint_count ? k : 0);
      }
      out.joints.push_back(j);
      const glm::vec4 w = out.weights[first + i];
      const float sum = w.x + w.y + w.z + w.w;
      // Written as a negated "less than" so that a NaN sum fails too. Weights 0.5, 0.3, 0.2, 0
      // pass; 0.5, 0.3, 0, 0 sum to 0.8 and are refused.
      if (!(std::fabs(sum - 1) < 0.01f)) {
        return Error{"expected skin weights summing to 1, found " + std::to_string(sum) +
                         " at vertex " + std::to_string(i),
                     attrs + "/WEIGHTS_0"};
      }
    }
    for (std::size_t t = 0; t < p.targets.size(); ++t) {
      const std::string at = place + "/targets/" + std::to_string(t);
      const auto found = p.targets[t].find("POSITION");
      std::vector<glm::vec3>& deltas = out.target_deltas[t];
      // A target may leave this primitive's positions alone. Zero deltas keep [target][vertex]
      // aligned with the merged vertices.
      if (found == p.targets[t].end()) {
        deltas.resize(deltas.size() + count, glm::vec3(0));
        continue;
      }
      auto data = ReadAccessor(model_, found->second, 3);
      if (!data) return data.error().Within(at + "/POSITION");
      if (data.value().size() != count * 3) {
        return Error{"expected " + std::to_string(count) + " deltas like POSITION",
                     at + "/POSITION"};
      }
      for (std::size_t i = 0; i < count; ++i)
        deltas.push_back(glm::make_vec3(&data.value()[i * 3]));
    }
    return {};
  }

  // Returns false only for malformed data; a clip without events is fine. Entries before a bad one
  // may already be in `out`, which does no harm as the caller then drops the clip.
  static bool Events(const tinygltf::Value& extras, std::vector<FigureEvent>& out) {
    if (!extras.Has("events")) return true;
    const tinygltf::Value& list = extras.Get("events");
    if (!list.IsArray()) return false;
    for (std::size_t i = 0; i < list.ArrayLen(); ++i) {
      const tinygltf::Value& e = list.Get(static_cast<int>(i));
      // IsObject is tested first, since only an object has the keys looked up after it.
      if (!e.IsObject() || !e.Get("time").IsNumber() || !e.Get("function").IsString()) {
        return false;
      }
      out.push_back({static_cast<float>(e.Get("time").GetNumberAsDouble()),
                     e.Get("function").Get<std::string>()});
    }
    return true;
  }

  // Reads the first animation with the layout's name. Channels go first because they set
  // clip.length, which the event times are checked against.
  Status ReadClip(const ClipLayout& layout) {
    std::size_t a = 0;
    while (a < model_.animations.size() && model_.animations[a].name != layout.name) ++a;
    if (a == model_.animations.size()) {
      return Error{"expected a clip named '" + layout.name + "'", "/animations"};
    }
    const tinygltf::Animation& anim = model_.animations[a];
    const std::string place = Ptr("animations", a) + " (" + layout.name + ")";
    FigureClip clip;
    clip.name = layout.name;
    for (std::size_t c = 0; c < anim.channels.size(); ++c) {
      if (Status s = ReadChannel(anim, c, place, clip); !s) return s;
    }
    if (!Events(anim.extras, clip.events)) {
      return Error{"expected events as [{\"time\": seconds, \"function\": name}]",
                   place + "/extras/events"};
    }
    // The layout's events are a minimum; further events in the clip are kept.
    for (const std::string& function : layout.events) {
      const auto has = [&](const FigureEvent& e) { return e.function == function; };
      if (std::none_of(clip.events.begin(), clip.events.end(), has)) {
        return Error{"expected an event '" + function + "'", place + "/extras/events"};
      }
    }
    for (const FigureEvent& e : clip.events) {
      // Both ends are allowed. A clip with no joint channels has length 0, so only events at time
      // 0 pass.
      if (e.time < 0 || e.time > clip.length) {
        return Error{
            "expected event times inside the clip (0 to " + std::to_string(clip.length) + " s)",
            place + "/extras/events"};
      }
    }
    asset_.clips.push_back(std::move(clip));
    return {};
  }

  // Adds one channel to the clip, or returns success without adding it when the channel drives
  // something this asset does not hold.
  Status ReadChannel(const tinygltf::Animation& anim, std::size_t c, const std::string& place,
                     FigureClip& clip) {
    const std::string at = place + "/channels/" + std::to_string(c);
    const tinygltf::AnimationChannel& channel = anim.channels[c];
    const auto joint = joint_of_node_.find(channel.target_node);
    if (joint == joint_of_node_.end()) return {};  // moves something that is not a joint
    Channel out;
    out.joint = joint->second;
    // Translation and scale have three numbers per key, a rotation four.
    int components = 3;
    if (channel.target_path == "translation") {
      out.path = Channel::Path::kTranslation;
    } else if (channel.target_path == "rotation") {
      out.path = Channel::Path::kRotation;
      components = 4;
    } else if (channel.target_path == "scale") {
      out.path = Channel::Path::kScale;
    } else {
      return {};  // morph weights are driven by the views, not by clips
    }
    if (channel.sampler < 0 || channel.sampler >= static_cast<int>(anim.samplers.size())) {
      return Error{"expected a sampler", at};
    }
    const tinygltf::AnimationSampler& sampler = anim.samplers[channel.sampler];
    // An empty interpolation counts as LINEAR, glTF's default. CUBICSPLINE is refused: it stores
    // tangents beside each value, which Channel has no room for.
    if (sampler.interpolation == "STEP") {
      out.step = true;
    } else if (sampler.interpolation != "LINEAR" && !sampler.interpolation.empty()) {
      return Error{"expected LINEAR or STEP keys, found " + sampler.interpolation, at + "/sampler"};
    }
    auto times = ReadAccessor(model_, sampler.input, 1);
    if (!times) return times.error().Within(at + "/sampler/input");
    auto values = ReadAccessor(model_, sampler.output, components);
    if (!values) return values.error().Within(at + "/sampler/output");
    out.times = std::move(times.value());
    // The empty test protects times.back() below. Ten rotation keys need 40 floats; equal
    // neighbouring times pass, since is_sorted refuses only a step backwards.
    if (out.times.empty() || values.value().size() != out.times.size() * components ||
        !std::is_sorted(out.times.begin(), out.times.end())) {
      return Error{"expected ascending key times, one value per key", at + "/sampler"};
    }
    for (std::size_t k = 0; k < out.times.size(); ++k) {
      // Three-component values leave w at 0; rotations keep glTF's x, y, z, w order, as
      // Channel::values documents.
      glm::vec4 v(0);
      for (int i = 0; i < components; ++i) v[i] = values.value()[k * components + i];
      out.values.push_back(v);
    }
    // The clip lasts as long as its longest joint channel: last keys at 0.8 and 1.2 give 1.2.
    clip.length = std::max(clip.length, out.times.back());
    clip.channels.push_back(std::move(out));
    return {};
  }

  const tinygltf::Model& model_;
  const FigureLayout& layout_;
  FigureAsset asset_;
  // glTF node index to joint index. ReadSkeleton fills it; a node that is absent here is not a
  // joint.
  std::map<int, int> joint_of_node_;
};

// The library ends each of its complaints with a line break, and names in a file may hold any:
// a refusal is one line.
Error OneLine(Error error) {
  for (std::string* text : {&error.message, &error.place}) {
    std::string folded;
    for (const char c : *text) {
      // A "\r\n" pair turns into one "; ", because the carriage return is dropped and only the
      // line feed is replaced.
      if (c == '\n') {
        folded += "; ";
      } else if (c != '\r') {
        folded += c;
      }
    }
    *text = std::move(folded);
  }
  return error;
}

// The shared path of both loaders. `name` is put in front of each error's place, so a caller sees
// which file was refused.
Result<FigureAsset> Parse(const std::vector<unsigned char>& bytes, const std::string& name,
                          const FigureLayout& layout) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  // Warnings are collected because the call wants somewhere to put them, but they do not stop the
  // load.
  if (!loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                   static_cast<unsigned int>(bytes.size()))) {
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    // The text was trimmed above, so OneLine does not turn a final line break into a dangling ";
    // ".
    return OneLine(
        {"expected a glTF 2.0 binary file: " + (error.empty() ? "unreadable" : error), name});
  }
  Result<FigureAsset> read = Reader(model, layout).Read();
  if (!read) return OneLine(read.error().Within(name));
  return read;
}

}  // namespace

// The size limit belongs to LoadFigure; bytes passed in here are parsed whatever their length.
Result<FigureAsset> LoadFigureFromMemory(const std::vector<unsigned char>& bytes,
                                         const std::string& name, const FigureLayout& layout) {
  return Parse(bytes, name, layout);
}

// Reads at most kMaxFigureBytes (64 MiB) and reports a failed read in the same Error form as a
// parse failure, with the path as its place.
Result<FigureAsset> LoadFigure(const std::filesystem::path& file, const FigureLayout& layout) {
  const auto bytes = core::ReadFileBytes(file, kMaxFigureBytes);
  if (!bytes) return Error{"cannot read the figure file: " + bytes.error().message, file.string()};
  const std::span<const std::uint8_t> view = core::AsBytes(bytes.value());
  // Parse takes a vector of unsigned char, so the bytes are copied once here.
  return Parse({view.begin(), view.end()}, file.string(), layout);
}

}  // namespace platform::figure
