/*
 * Loads a tiny glTF figure from memory and from files, and checks both what comes out and how bad
 * input is refused. A test takes the model from tiny_figure, may damage it, turns it into bytes
 * and loads them against a FigureLayout that states which joints, meshes, blend shapes and clips
 * are required. The result holds either a FigureAsset or an error, whose place says where in the
 * file the trouble lies and whose message says what was expected. The last tests cut the bytes
 * short and overwrite them one at a time.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TinyFigure.h"
#include "platform/figure/FigureAsset.h"
#include "support/TempDir.h"
#include "support/UnreadableFiles.h"

using platform::figure::FigureAsset;
using platform::figure::FigureLayout;
using platform::figure::LoadFigure;
using platform::figure::LoadFigureFromMemory;

namespace {

TEST(FigureAsset, ReadsSkeletonMeshAndClip) {
  auto loaded = LoadFigureFromMemory(tiny_figure::Bytes(tiny_figure::Model()), "tiny.glb",
                                     tiny_figure::Layout());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  const FigureAsset& f = loaded.value();
  ASSERT_EQ(f.skeleton.joints.size(), 2u);
  EXPECT_EQ(f.skeleton.joints[1].name, "Arm");
  // Parents are indices into the same joints array, so the arm hangs from joint 0.
  EXPECT_EQ(f.skeleton.joints[1].parent, 0);
  EXPECT_FLOAT_EQ(f.skeleton.joints[1].rest.translation.y, 1);
  const auto* body = f.FindMesh("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->positions.size(), 3u);
  EXPECT_EQ(body->indices.size(), 3u);
  ASSERT_EQ(body->target_deltas.size(), 1u);
  // Indexed by blend shape, then by vertex: the first shape moves the third vertex by 1 along x.
  EXPECT_FLOAT_EQ(body->target_deltas[0][2].x, 1);
  // Indexed by vertex, then by influence: the second influence of the second vertex is joint 1,
  // the arm.
  EXPECT_EQ(body->joints[1][1], 1);
  const auto* attack = f.FindClip("attack");
  ASSERT_NE(attack, nullptr);
  EXPECT_FLOAT_EQ(attack->length, 2);
  ASSERT_EQ(attack->events.size(), 1u);
  EXPECT_FLOAT_EQ(attack->events[0].time, 1.5f);
}

// A second copy of the tiny figure's mesh, named as the far one of it.
tinygltf::Model WithFarBody() {
  tinygltf::Model model = tiny_figure::Model();
  // Copying the mesh copies its accessor indices, not its data. Both meshes read the same buffers,
  // so the test can expect equal positions, indices and deltas.
  tinygltf::Mesh far = model.meshes[0];
  far.name = "Body far";
  model.meshes.push_back(far);
  return model;
}

TEST(FigureAsset, ReadsTheFarMeshBesideItsMesh) {
  auto plain = LoadFigureFromMemory(tiny_figure::Bytes(tiny_figure::Model()), "tiny.glb",
                                    tiny_figure::Layout());
  ASSERT_TRUE(plain) << plain.error().Text();
  // A figure without a far mesh is valid, and the pointer is then null.
  EXPECT_EQ(plain.value().FindMesh("Body")->far, nullptr);

  auto loaded =
      LoadFigureFromMemory(tiny_figure::Bytes(WithFarBody()), "tiny.glb", tiny_figure::Layout());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  const auto* body = loaded.value().FindMesh("Body");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->far, nullptr);
  EXPECT_EQ(body->far->name, "Body far");
  EXPECT_EQ(body->far->positions, body->positions);
  EXPECT_EQ(body->far->indices, body->indices);
  ASSERT_EQ(body->far->target_deltas.size(), 1u);
  EXPECT_EQ(body->far->target_deltas[0], body->target_deltas[0]);
  // The far mesh has no far mesh of its own, so the chain ends after one step.
  EXPECT_EQ(body->far->far, nullptr);
}

// One way to break the figure. Either the model is damaged or the layout asks for more than the
// model has; the other side is left as it was.
struct BrokenCase {
  const char* what;
  std::function<void(tinygltf::Model&)> damage;
  std::function<void(FigureLayout&)> expect;
  // Compared in full, so it must name the exact spot.
  const char* place;
  // Compared as a prefix, so the loader may add details after it.
  const char* message;
};

// Each row breaks one rule and expects the error at that rule's place. For the range rows, three
// positions of 12 bytes fill their view of 36 exactly: a count of 40 would need 480 bytes, and a
// stride of 252 would start the third position at byte 504.
TEST(FigureAsset, RefusesWhatTheViewsCannotDrive) {
  // Generic, so that it converts to both function types and can stand for no damage or no layout
  // change.
  const auto none = [](auto&) {};
  const BrokenCase cases[] = {
      {"a joint missing", [](auto& m) { m.nodes[1].name = "Elbow"; }, none,
       "tiny.glb: /skins/0/joints", "expected a joint named 'Arm'"},
      {"the attack clip missing", [](auto& m) { m.animations[0].name = "punch"; }, none,
       "tiny.glb: /animations", "expected a clip named 'attack'"},
      {"the hit event missing", [](auto& m) { m.animations[0].extras = {}; }, none,
       "tiny.glb: /animations/0 (attack)/extras/events", "expected an event 'OnHitFire'"},
      {"more blend shapes expected", none,
       [](FigureLayout& l) {
         // The model has one blend shape, so the count is refused before any names are compared.
         l.meshes[0].targets = {"grow", "shrink"};
       },
       "tiny.glb: /meshes/0 (Body)/primitives/0",
       "expected 2 blend shapes (grow, shrink), found 1"},
      {"a target named otherwise",
       [](auto& m) {
         // The count still matches here, so only the comparison of names can refuse the file.
         m.meshes[0].extras = tinygltf::Value(tinygltf::Value::Object{
             {"targetNames",
              tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(std::string("g"))})}});
       },
       none, "tiny.glb: /meshes/0 (Body)/extras/targetNames",
       "expected blend shapes named grow in extras.targetNames, found g"},
      {"fewer material slots", none, [](FigureLayout& l) { l.meshes[0].slots = 2; },
       "tiny.glb: /meshes/0 (Body)", "expected 2 primitives, one per material slot, found 1"},
      {"a mesh missing", [](auto& m) { m.meshes[0].name = "Torso"; }, none, "tiny.glb: /meshes",
       "expected a mesh named 'Body'"},
      {"positions past their buffer", [](auto& m) { m.accessors[1].count = 40; }, none,
       "tiny.glb: /meshes/0 (Body)/primitives/0/attributes/POSITION: /accessors/1",
       "expected 40 elements inside its view of 36 bytes"},
      {"a view-less accessor of 2^32 - 1 zeros",
       [](auto& m) {
         // An accessor without a view stands for zeros and has no bytes that would bound its
         // count. The loader needs a limit of its own, or a tiny file could demand a huge
         // allocation.
         m.accessors[5].bufferView = -1;
         m.accessors[5].count = 4294967295u;
       },
       none, "tiny.glb: /meshes/0 (Body)/primitives/0/targets/0/POSITION: /accessors/5",
       "expected at most"},
      {"a view-less accessor of 50 million zeros",
       [](auto& m) {
         m.accessors[5].bufferView = -1;
         // Far below the 32-bit limit, yet 600 MB at 12 bytes per position, so guarding against
         // overflow alone would not refuse it.
         m.accessors[5].count = 50'000'000;
       },
       none, "tiny.glb: /meshes/0 (Body)/primitives/0/targets/0/POSITION: /accessors/5",
       "expected at most"},
      {"positions of 2^32 - 1 elements", [](auto& m) { m.accessors[1].count = 4294967295u; }, none,
       "tiny.glb: /meshes/0 (Body)/primitives/0/attributes/POSITION: /accessors/1",
       "expected 4294967295 elements inside its view of 36 bytes"},
      {"a stride past the view", [](auto& m) { m.bufferViews[1].byteStride = 252; }, none,
       "tiny.glb: /meshes/0 (Body)/primitives/0/attributes/POSITION: /accessors/1",
       "expected 3 elements inside its view of 36 bytes"},
      {"a view past the buffer", [](auto& m) { m.bufferViews[1].byteLength = 1 << 20; }, none,
       "tiny.glb: /meshes/0 (Body)/primitives/0/attributes/POSITION: /bufferViews/1",
       "expected the view inside its buffer"},
      {"an index past the vertices",
       [](auto& m) {
         // Follows the primitive to its index accessor, then to the view, and overwrites the first
         // byte there. glTF data is little-endian, so this low byte turns the first index into 9,
         // where three vertices allow 0 to 2.
         m.buffers[0].data[m.bufferViews[m.accessors[m.meshes[0].primitives[0].indices].bufferView]
                               .byteOffset] = 9;
       },
       none, "tiny.glb: /meshes/0 (Body)/primitives/0/indices",
       "expected vertex indices below 3, found 9"},
      {"weights not summing to 1",
       [](auto& m) {
         float two = 2;
         // Overwrites the first weight of the first vertex. Its other weights add nothing, so the
         // sum found is 2.
         std::memcpy(
             &m.buffers[0]
                  .data[m.bufferViews[m.accessors[m.meshes[0].primitives[0].attributes["WEIGHTS_0"]]
                                          .bufferView]
                            .byteOffset],
             &two, 4);
       },
       none, "tiny.glb: /meshes/0 (Body)/primitives/0/attributes/WEIGHTS_0",
       "expected skin weights summing to 1, found 2"},
      {"a far mesh whose blend shapes are not named",
       [](auto& m) {
         // Replaces the whole model, since the plain one has no second mesh to damage.
         m = WithFarBody();
         // A far mesh has to name its blend shapes just as the mesh it stands in for.
         m.meshes[1].extras = {};
       },
       none, "tiny.glb: /meshes/1 (Body far)/extras/targetNames",
       "expected blend shapes named grow in extras.targetNames, found no names"},
      {"a far mesh with another slot count",
       [](auto& m) {
         m = WithFarBody();
         // Two primitives where the layout has one slot. The error names mesh 1, as the near mesh
         // is still correct.
         m.meshes[1].primitives.push_back(m.meshes[1].primitives[0]);
       },
       none, "tiny.glb: /meshes/1 (Body far)",
       "expected 1 primitives, one per material slot, found 2"},
      {"cubic keys", [](auto& m) { m.animations[0].samplers[0].interpolation = "CUBICSPLINE"; },
       none, "tiny.glb: /animations/0 (attack)/channels/0/sampler",
       "expected LINEAR or STEP keys, found CUBICSPLINE"},
  };
  for (const BrokenCase& c : cases) {
    // Model and layout are made afresh for each row, so no damage carries over into the next.
    tinygltf::Model model = tiny_figure::Model();
    c.damage(model);
    FigureLayout layout = tiny_figure::Layout();
    c.expect(layout);
    auto loaded = LoadFigureFromMemory(tiny_figure::Bytes(model), "tiny.glb", layout);
    ASSERT_FALSE(loaded) << c.what;
    EXPECT_EQ(loaded.error().place, c.place) << c.what;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // without scanning the rest.
    EXPECT_EQ(loaded.error().message.rfind(c.message, 0), 0u)
        << c.what << ": " << loaded.error().message;
  }
}

TEST(FigureAsset, RefusesMissingAndDamagedFiles) {
  test_support::TempDir dir("figure");
  for (const auto& [file, reason] : test_support::MakeUnreadableFiles(dir.path(), ".glb")) {
    const auto loaded = LoadFigure(file, tiny_figure::Layout());
    ASSERT_FALSE(loaded) << file;
    // The full text is the place, here the file's path, followed by the message with the reason
    // the helper gave for that file.
    EXPECT_EQ(loaded.error().Text(), file.string() + ": cannot read the figure file: " + reason);
  }

  std::vector<unsigned char> bytes = tiny_figure::Bytes(tiny_figure::Model());
  // An empty file, one byte less than the 12-byte glTF binary header, and a file with a whole
  // header but half its content.
  for (std::size_t keep : {std::size_t{0}, std::size_t{11}, bytes.size() / 2}) {
    auto cut = LoadFigureFromMemory({bytes.begin(), bytes.begin() + keep}, "cut.glb",
                                    tiny_figure::Layout());
    ASSERT_FALSE(cut) << keep;
    EXPECT_EQ(cut.error().place, "cut.glb");
    EXPECT_EQ(cut.error().message.rfind("expected a glTF 2.0 binary file: ", 0), 0u)
        << cut.error().message;
  }
}

// A damaged file may be refused or, if the damage is harmless, read; it must never crash or
// read past its bytes (the sanitizer build checks the latter).
TEST(FigureAsset, SurvivesEveryDamagedByte) {
  const std::vector<unsigned char> good = tiny_figure::Bytes(tiny_figure::Model());
  std::size_t refused = 0;
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (unsigned char value : {0x00, 0x7f, 0xff}) {
      // A fresh copy for each try, so exactly one byte differs from the good file.
      std::vector<unsigned char> bytes = good;
      // Writing the value already there would damage nothing, so it is skipped. Each byte still
      // gets two or three tries.
      if (bytes[at] == value) continue;
      bytes[at] = value;
      auto loaded = LoadFigureFromMemory(bytes, "damaged.glb", tiny_figure::Layout());
      if (!loaded) {
        ++refused;
        EXPECT_FALSE(loaded.error().message.empty());
        // An error must stay on one line, whatever the damage did to the names or text it quotes.
        EXPECT_EQ(loaded.error().Text().find('\n'), std::string::npos) << loaded.error().Text();
        EXPECT_EQ(loaded.error().place.rfind("damaged.glb", 0), 0u);
      }
    }
  }
  // Keeps the test from passing with a loader that accepts nearly everything: for a file of 1000
  // bytes, more than 1000 of the 2000 to 3000 tries must be refused.
  EXPECT_GT(refused, good.size());
}

}  // namespace
