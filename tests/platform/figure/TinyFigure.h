/*
 * Builds a complete glTF model in code, so tests can load a figure without a file on disk. Model()
 * fills one shared buffer through AddAccessor and wires nodes, skin, mesh and clip together by
 * index. Bytes() then serialises that model to GLB, and Layout() names the parts a loader should
 * find in it. A test may alter the model between Model() and Bytes(). Renaming a part in Model()
 * means changing Layout() too.
 */
#pragma once

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "platform/figure/FigureAsset.h"

// A two-joint figure small enough to reason about: Root at the origin, Arm one unit up. Three
// vertices: on Root, on Arm, and half on each; one morph target moving every vertex +x.
namespace tiny_figure {

// Appends raw data to buffer 0, describes it with a new view and accessor, and returns the
// accessor's index. The buffer must already exist. Padding after the data keeps the next view's
// offset a multiple of 4: the 6 bytes of indices take up 8, while their view still says 6.
inline int AddAccessor(tinygltf::Model& m, const void* data, std::size_t bytes, int component,
                       int type, std::size_t count) {
  auto& buffer = m.buffers[0].data;
  tinygltf::BufferView view;
  view.buffer = 0;
  // Read before the insert, while the buffer's size is still the place where this data will start.
  view.byteOffset = buffer.size();
  view.byteLength = bytes;
  buffer.insert(buffer.end(), static_cast<const unsigned char*>(data),
                static_cast<const unsigned char*>(data) + bytes);
  while (buffer.size() % 4) buffer.push_back(0);
  m.bufferViews.push_back(view);
  tinygltf::Accessor a;
  a.bufferView = static_cast<int>(m.bufferViews.size() - 1);
  a.componentType = component;
  a.type = type;
  a.count = count;
  m.accessors.push_back(a);
  return static_cast<int>(m.accessors.size() - 1);
}

inline tinygltf::Model Model() {
  tinygltf::Model m;
  m.asset.version = "2.0";
  m.buffers.emplace_back();
  tinygltf::Node root, arm;
  root.name = "Root";
  root.children = {1};
  arm.name = "Arm";
  arm.translation = {0, 1, 0};
  m.nodes = {root, arm};
  // Column by column, as glTF stores matrices, so the translation sits in the last four numbers of
  // each. Arm rests at y = 1, hence its -1.
  const float inverse[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                             1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
  tinygltf::Skin skin;
  skin.joints = {0, 1};
  skin.inverseBindMatrices =
      AddAccessor(m, inverse, sizeof inverse, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 2);
  m.skins = {skin};
  const float positions[9] = {1, 0, 0, 1, 1, 0, 1, 2, 0};
  const float normals[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  // Four joint slots per vertex, paired with the weights below: vertex 1 names joints 0 and 1 at
  // half each, vertex 2 names joint 1 alone.
  const std::uint8_t joints[12] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  const float weights[12] = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0};
  const float deltas[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  const std::uint16_t indices[3] = {0, 1, 2};
  tinygltf::Primitive p;
  p.attributes["POSITION"] = AddAccessor(m, positions, sizeof positions,
                                         TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3);
  // glTF requires bounds on positions. back() is the accessor just added, so these lines must
  // directly follow that call.
  m.accessors.back().minValues = {1, 0, 0};
  m.accessors.back().maxValues = {1, 2, 0};
  p.attributes["NORMAL"] =
      AddAccessor(m, normals, sizeof normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3);
  p.attributes["JOINTS_0"] = AddAccessor(
      m, joints, sizeof joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, 3);
  p.attributes["WEIGHTS_0"] =
      AddAccessor(m, weights, sizeof weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 3);
  p.targets = {{{"POSITION", AddAccessor(m, deltas, sizeof deltas, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                         TINYGLTF_TYPE_VEC3, 3)}}};
  p.indices = AddAccessor(m, indices, sizeof indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                          TINYGLTF_TYPE_SCALAR, 3);
  p.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.name = "Body";
  mesh.primitives = {p};
  mesh.extras = tinygltf::Value(tinygltf::Value::Object{
      {"targetNames",
       tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(std::string("grow"))})}});
  m.meshes = {mesh};
  tinygltf::Node body;
  body.name = "Body";
  body.mesh = 0;
  body.skin = 0;
  m.nodes.push_back(body);
  // "attack": Arm turns from rest to 90 degrees about z over 2 s; the hit at 1.5 s.
  const float times[2] = {0, 2};
  // A quaternion holds the half angle: for 90 degrees about z, both z and w are sin 45 = cos 45 =
  // 0.7071, in glTF's x, y, z, w order.
  const float s = std::sqrt(0.5f);
  const float turns[8] = {0, 0, 0, 1, 0, 0, s, s};
  tinygltf::AnimationSampler sampler;
  sampler.input =
      AddAccessor(m, times, sizeof times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 2);
  m.accessors.back().minValues = {0};
  m.accessors.back().maxValues = {2};
  sampler.output =
      AddAccessor(m, turns, sizeof turns, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 2);
  sampler.interpolation = "LINEAR";
  tinygltf::Animation attack;
  attack.name = "attack";
  attack.samplers = {sampler};
  tinygltf::AnimationChannel channel;
  channel.sampler = 0;
  channel.target_node = 1;
  channel.target_path = "rotation";
  attack.channels = {channel};
  attack.extras = tinygltf::Value(tinygltf::Value::Object{
      {"events", tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(tinygltf::Value::Object{
                     {"time", tinygltf::Value(1.5)},
                     {"function", tinygltf::Value(std::string("OnHitFire"))}})})}});
  m.animations = {attack};
  tinygltf::Scene scene;
  // Root and Body are the scene's roots; Arm, node 1, is reached as Root's child.
  scene.nodes = {0, 2};
  m.scenes = {scene};
  m.defaultScene = 0;
  return m;
}

// The last argument asks for the binary GLB form. The model is a copy, so the caller's stays as it
// was.
inline std::vector<unsigned char> Bytes(tinygltf::Model model) {
  tinygltf::TinyGLTF gltf;
  std::stringstream out;
  gltf.WriteGltfSceneToStream(&model, out, false, true);
  const std::string s = out.str();
  return {s.begin(), s.end()};
}

inline platform::figure::FigureLayout Layout() {
  return {{"Root", "Arm"}, {{"Body", {"grow"}, 1}}, {{"attack", {"OnHitFire"}}}};
}

}  // namespace tiny_figure
