/*
 * Turns a built figure and its clips into an in-memory tinygltf model, then saves that as one
 * binary glTF file. Vertex, index, matrix and key data are all appended to a single buffer; views
 * mark ranges of it, accessors give those ranges a type, and meshes, skin and animations refer to
 * accessors by index. The joints are written first so that a joint's number is also its node
 * index, which the skin, the child lists and the clips rely on. Meshes follow, then clips.
 */
#include "GltfWrite.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "scene/FigureLayouts.h"

namespace figures {

namespace {

// Gathers one figure into one model. Its members only ever grow, so an instance serves a single
// Write call.
class Writer {
 public:
  // Appends raw bytes to buffer 0, which must already exist, and returns the new view's index. The
  // start is padded to a multiple of 4, since glTF wants accessor data aligned to its component
  // size: after 6 bytes of indices, the next view starts at 8. A target of 0 leaves the view
  // without one, as for matrices, keys and sparse data.
  int View(const void* data, std::size_t bytes, int target) {
    std::vector<unsigned char>& buffer = model_.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    if (target) view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    model_.bufferViews.push_back(view);
    return static_cast<int>(model_.bufferViews.size() - 1);
  }

  // Stores the elements tightly packed, so T must have exactly the memory layout that component
  // and type describe. Ask for bounds where glTF demands them: on positions and on animation
  // times.
  template <class T>
  int Accessor(const std::vector<T>& data, int component, int type, int target,
               bool normalized = false, bool bounds = false) {
    tinygltf::Accessor a;
    a.bufferView = View(data.data(), data.size() * sizeof(T), target);
    a.componentType = component;
    a.type = type;
    a.count = data.size();
    a.normalized = normalized;
    if (bounds) Bounds(data, a);
    model_.accessors.push_back(a);
    return static_cast<int>(model_.accessors.size() - 1);
  }

  // Reads each element as a run of floats, so T must be made of floats alone: n is 3 for a vec3
  // and 1 for a plain float.
  template <class T>
  void Bounds(const std::vector<T>& data, tinygltf::Accessor& a) {
    constexpr int n = sizeof(T) / sizeof(float);
    a.minValues.assign(n, 1e30);
    a.maxValues.assign(n, -1e30);
    for (const T& v : data) {
      const float* f = reinterpret_cast<const float*>(&v);
      for (int i = 0; i < n; ++i) {
        a.minValues[i] = std::min<double>(a.minValues[i], f[i]);
        a.maxValues[i] = std::max<double>(a.maxValues[i], f[i]);
      }
    }
  }

  // A shape moves only some parts: store just the vertices it moves.
  int SparseDeltas(const std::vector<glm::vec3>& deltas) {
    std::vector<std::uint16_t> indices;
    std::vector<glm::vec3> values;
    for (std::size_t i = 0; i < deltas.size(); ++i) {
      if (glm::length(deltas[i]) > 1e-6f) {
        indices.push_back(static_cast<std::uint16_t>(i));
        values.push_back(deltas[i]);
      }
    }
    // No buffer view is set on the accessor itself: glTF then reads it as zeros, which the sparse
    // entries override. A shape that moves nothing therefore costs no buffer bytes but still has a
    // full-length accessor, as each target must count as many vertices as the mesh.
    tinygltf::Accessor a;
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = TINYGLTF_TYPE_VEC3;
    a.count = deltas.size();
    // Taken over the whole list, so the zeros of unmoved vertices count in the range, as they do
    // for a reader.
    Bounds(deltas, a);
    if (!indices.empty()) {
      a.sparse.isSparse = true;
      a.sparse.count = static_cast<int>(indices.size());
      a.sparse.indices.bufferView = View(indices.data(), indices.size() * 2, 0);
      a.sparse.indices.byteOffset = 0;
      a.sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
      a.sparse.values.byteOffset = 0;
      a.sparse.values.bufferView = View(values.data(), values.size() * sizeof(glm::vec3), 0);
    }
    model_.accessors.push_back(a);
    return static_cast<int>(model_.accessors.size() - 1);
  }

  void Skeleton(const Figure& figure) {
    const std::vector<glm::vec3> p = JointPositions(figure.build);
    std::vector<glm::mat4> inverse;
    for (int j = 0; j < kJointCount; ++j) {
      tinygltf::Node node;
      node.name = scene::kFigureJoints[j];
      // Nodes hold offsets from their parent, while the joint positions are in model space. The
      // rest pose has no rotation, so a plain difference is enough; the root keeps its own
      // position.
      const glm::vec3 local = kParents[j] >= 0 ? p[j] - p[kParents[j]] : p[j];
      node.translation = {local.x, local.y, local.z};
      for (int c = 0; c < kJointCount; ++c) {
        // Valid because the joints are the first nodes in the model: child c will be node c.
        if (kParents[c] == j) node.children.push_back(c);
      }
      model_.nodes.push_back(node);
      // Undoes the joint's rest translation, so in the rest pose each vertex stays where it was
      // built.
      inverse.push_back(glm::translate(glm::mat4(1), -p[j]));
      skin_.joints.push_back(j);
    }
    skin_.skeleton = kHips;
    skin_.inverseBindMatrices =
        Accessor(inverse, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
    model_.skins.push_back(skin_);
  }

  // A far mesh gets its node outside the scene: tools show the figure once, the game finds both.
  void Mesh(const BuiltMesh& built) {
    std::vector<glm::vec3> positions, normals;
    std::vector<std::array<std::uint16_t, 2>> uvs;
    std::vector<std::array<std::uint8_t, 4>> joints, weights;
    for (const Vertex& v : built.vertices) {
      positions.push_back(v.position);
      normals.push_back(v.normal);
      uvs.push_back(
          {static_cast<std::uint16_t>(std::lround(std::clamp(v.uv.x, 0.0f, 1.0f) * 65535)),
           static_cast<std::uint16_t>(std::lround(std::clamp(v.uv.y, 0.0f, 1.0f) * 65535))});
      joints.push_back(v.joints);
      // Normalised bytes summing to exactly 255, as the validator asks.
      std::array<std::uint8_t, 4> w{};
      int total = 0;
      // The first weight takes what rounding leaves over. Weights 0.75 and 0.25 give 64 for the
      // second and 255 - 64 = 191 for the first.
      for (int k = 1; k < 4; ++k) {
        w[k] = static_cast<std::uint8_t>(std::lround(v.weights[k] * 255));
        total += w[k];
      }
      w[0] = static_cast<std::uint8_t>(255 - total);
      weights.push_back(w);
      for (int k = 0; k < 4; ++k) {
        // An influence without weight must name joint 0, or validators complain. A part with a
        // second joint has such vertices wherever its blend is still zero.
        if (w[k] == 0) joints.back()[k] = 0;
      }
    }
    // Built once and shared by each slot's primitive below, so the vertices are stored a single
    // time however many materials the mesh has.
    std::map<std::string, int> attributes;
    attributes["POSITION"] = Accessor(positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                      TINYGLTF_TARGET_ARRAY_BUFFER, false, true);
    attributes["NORMAL"] = Accessor(normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                    TINYGLTF_TARGET_ARRAY_BUFFER);
    attributes["TEXCOORD_0"] = Accessor(uvs, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                        TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    attributes["JOINTS_0"] = Accessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                      TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
    attributes["WEIGHTS_0"] = Accessor(weights, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                       TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    // Keeps the order of the deltas, which the target names and default weights further down must
    // match.
    std::vector<std::map<std::string, int>> targets;
    for (const std::vector<glm::vec3>& deltas : built.deltas) {
      targets.push_back({{"POSITION", SparseDeltas(deltas)}});
    }
    tinygltf::Mesh mesh;
    mesh.name = built.name;
    for (std::size_t s = 0; s < built.slots.size(); ++s) {
      tinygltf::Material material;
      material.name = built.slot_names[s];
      const glm::vec4 c = built.slot_colors[s];
      material.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
      material.pbrMetallicRoughness.metallicFactor = 0;
      material.pbrMetallicRoughness.roughnessFactor = 0.8;
      model_.materials.push_back(material);
      tinygltf::Primitive prim;
      prim.attributes = attributes;
      prim.targets = targets;
      prim.material = static_cast<int>(model_.materials.size() - 1);
      prim.mode = TINYGLTF_MODE_TRIANGLES;
      // With 65535 vertices the highest index is 65534. The 16-bit value 65535 is kept out because
      // it means primitive restart, which glTF forbids in indices.
      const bool small = built.vertices.size() <= 65535;
      if (small) {
        std::vector<std::uint16_t> idx(built.slots[s].begin(), built.slots[s].end());
        prim.indices = Accessor(idx, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
      } else {
        prim.indices = Accessor(built.slots[s], TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
      }
      mesh.primitives.push_back(prim);
    }
    if (!built.target_names.empty()) {
      // Zero weights leave every shape off until something drives it. glTF has no field for target
      // names; putting them in the mesh extras is the common convention.
      mesh.weights.assign(built.target_names.size(), 0.0);
      tinygltf::Value::Array names;
      for (const std::string& n : built.target_names) names.emplace_back(n);
      tinygltf::Value::Object extras;
      extras["targetNames"] = tinygltf::Value(names);
      mesh.extras = tinygltf::Value(extras);
    }
    model_.meshes.push_back(mesh);
    tinygltf::Node node;
    node.name = built.name;
    node.mesh = static_cast<int>(model_.meshes.size() - 1);
    // The one skin, added by Skeleton.
    node.skin = 0;
    model_.nodes.push_back(node);
    if (!built.far) scene_.nodes.push_back(static_cast<int>(model_.nodes.size() - 1));
  }

  void Clip(const BuiltClip& clip) {
    tinygltf::Animation anim;
    anim.name = clip.name;
    // One time accessor serves all channels of the clip, so each channel needs exactly one value
    // per key.
    const int input = Accessor(clip.keys.times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR,
                               0, false, true);
    for (int j = 0; j < kJointCount; ++j) {
      std::vector<glm::vec4> values;
      bool moves = false;
      for (const auto& key : clip.keys.rotations) {
        // glTF wants x, y, z, w; spelling it out avoids depending on how glm lays out a quaternion
        // in memory.
        values.push_back({key[j].x, key[j].y, key[j].z, key[j].w});
        // The absolute value makes both q and -q of the identity count as rest. Turns below
        // roughly a thousandth of a radian are also taken as none; one key beyond that keeps the
        // whole channel.
        moves = moves || std::abs(key[j].w) < 1 - 1e-7f;
      }
      if (!moves) continue;  // the joint keeps its rest
      Channel(anim, input, Accessor(values, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 0),
              j, "rotation");
    }
    std::vector<glm::vec3> hips;
    // An animated translation replaces the node's own instead of adding to it, so the rest
    // position goes into each key. With the hips at height 3.9, an offset of -0.1 is written as
    // 3.8.
    for (const glm::vec3& offset : clip.keys.hips) hips.push_back(rest_hips_ + offset);
    Channel(anim, input, Accessor(hips, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 0),
            kHips, "translation");
    // A negative hit means no event; 0 is a real moment, at the very start.
    if (clip.hit >= 0) {
      tinygltf::Value::Object event;
      event["time"] = tinygltf::Value(static_cast<double>(clip.hit));
      event["function"] = tinygltf::Value(std::string(names::kHitFireEvent));
      tinygltf::Value::Object extras;
      extras["events"] = tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(event)});
      anim.extras = tinygltf::Value(extras);
    }
    model_.animations.push_back(anim);
  }

  // Adds a sampler and the channel that uses it. The sampler index is local to the animation,
  // while input, output and node index into the model.
  void Channel(tinygltf::Animation& anim, int input, int output, int node, const char* path) {
    tinygltf::AnimationSampler sampler;
    sampler.input = input;
    sampler.output = output;
    sampler.interpolation = "LINEAR";
    anim.samplers.push_back(sampler);
    tinygltf::AnimationChannel channel;
    channel.sampler = static_cast<int>(anim.samplers.size() - 1);
    channel.target_node = node;
    channel.target_path = path;
    anim.channels.push_back(channel);
  }

  // The order matters: the buffer must exist before any view, rest_hips_ before any clip, and the
  // skeleton before other nodes so that joints keep indices from 0.
  bool Write(const Figure& figure, const std::vector<BuiltClip>& clips, const std::string& path) {
    model_.asset.version = "2.0";
    model_.asset.generator = "merge_battle figures";
    model_.buffers.emplace_back();
    rest_hips_ = JointPositions(figure.build)[kHips];
    Skeleton(figure);
    // The hips alone stand for the skeleton in the scene; the other joints hang below them as
    // children.
    scene_.nodes.push_back(kHips);
    for (const BuiltMesh& mesh : figure.meshes) Mesh(mesh);
    for (const BuiltMesh& mesh : figure.far_meshes) Mesh(mesh);
    for (const BuiltClip& clip : clips) Clip(clip);
    scene_.name = figure.name;
    // Copied into the model, so the scene must have all its nodes and its name by now.
    model_.scenes.push_back(scene_);
    model_.defaultScene = 0;
    tinygltf::TinyGLTF gltf;
    // The flags leave images and buffers unembedded and the JSON compact, and the last one selects
    // the binary container, which carries the buffer itself.
    return gltf.WriteGltfSceneToFile(&model_, path, false, false, false, true);
  }

 private:
  tinygltf::Model model_;
  tinygltf::Skin skin_;
  tinygltf::Scene scene_;
  glm::vec3 rest_hips_{0};
};

}  // namespace

// Uses a fresh Writer per call, so figures never share buffers or indices. The error text is set
// on failure and left untouched otherwise.
bool WriteFigure(const Figure& figure, const std::vector<BuiltClip>& clips, const std::string& path,
                 std::string& error) {
  Writer writer;
  if (!writer.Write(figure, clips, path)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace figures
