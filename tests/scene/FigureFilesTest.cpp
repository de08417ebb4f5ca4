/*
 * Holds the shipped figure files to the fighter content they are drawn for: clip times, growth by
 * level, reach at the hit, loading, and the far meshes. Most tests read one shared content object
 * and load each body's figure afresh by side and index. Tests that need bad input build clips in
 * memory, spoil a copied directory or alter a content object of their own, so the shared one stays
 * as loaded. Shape measurements turn a pose into joint matrices, skin the "Body" mesh with a set
 * of weights, and compare numbers taken from the resulting positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <glm/geometric.hpp>

#include "platform/figure/FigureSkinning.h"
#include "scene/Content.h"
#include "scene/FigureClipsCheck.h"
#include "scene/FigureLayouts.h"
#include "scene/FigureSet.h"
#include "support/ShippedFigure.h"
#include "support/TempDir.h"

using platform::figure::FigureAsset;
using platform::figure::FigureClip;

namespace {

// The static loads the content on the first call and keeps it until the process ends, so
// references handed to different tests stay valid.
const scene::Content& Shipped() {
  static const auto content = scene::LoadContent(MB_ASSETS_DIR);
  EXPECT_TRUE(content) << content.error().Text();
  return *content.value();
}

FigureAsset Load(bool enemy, std::size_t body) { return test_support::ShippedFigure(enemy, body); }

TEST(FigureFiles, EveryBodyHasAFigureThatAgreesWithFighters) {
  const scene::Content& content = Shipped();
  for (bool enemy : {false, true}) {
    const scene::TemplateData& side = enemy ? content.enemy : content.player;
    for (std::size_t b = 0; b < side.bodies.size(); ++b) {
      const FigureAsset figure = Load(enemy, b);
      // Bodies and clips are parallel lists: index b picks the body, its clip times and its figure
      // file alike.
      const auto agree = scene::CheckFigureClips(figure, scene::FigureFileName(enemy, b),
                                                 side.clips[b], enemy, b, side.bodies[b].name);
      EXPECT_TRUE(agree) << agree.error().Text();
    }
  }
}

// Builds a figure with clip lengths and hit events only, without meshes or skeleton, which is
// enough for the clip check. An empty hits list gives an attack without a hit event.
FigureAsset Clips(float idle, float run, float attack, std::vector<float> hits) {
  FigureAsset f;
  f.clips = {{"idle", idle, {}, {}}, {"run", run, {}, {}}, {"attack", attack, {}, {}}};
  // Index 2 is the attack clip in the order set just above; reordering that list would put the
  // hits on another clip.
  for (float hit : hits) f.clips[2].events.push_back({hit, names::kHitFireEvent});
  return f;
}

TEST(FigureFiles, ClipsThatDisagreeNameTheBodyAndTheClip) {
  // In order: idle, run and attack lengths, then the time of the hit within the attack, all in
  // seconds.
  const scene::BodyClipsData truth{2.2f, 0.9f, 1.4f, 0.7f};
  struct Case {
    FigureAsset figure;
    const char* text;  // empty: agrees
  } cases[] = {
      {Clips(2.2f, 0.9f, 1.4f, {0.7f}), ""},
      {Clips(2.2004f, 0.9f, 1.4f, {0.7004f}), ""},  // within a millisecond
      {Clips(2.0f, 0.9f, 1.4f, {0.7f}),
       "player_1.glb: clip 'idle': expected 2.2 s long as player body 1 'Talon' in "
       "fighters.json gives, found 2 s"},
      {Clips(2.2f, 0.9f, 1.2f, {0.7f}),
       "player_1.glb: clip 'attack': expected 1.4 s long as player body 1 'Talon' in "
       "fighters.json gives, found 1.2 s"},
      {Clips(2.2f, 0.9f, 1.4f, {0.55f}),
       "player_1.glb: clip 'attack' event 'OnHitFire': expected the hit at 0.7 s as player body "
       "1 'Talon' in fighters.json gives, found it at 0.55 s"},
      {Clips(2.2f, 0.9f, 1.4f, {}),
       "player_1.glb: clip 'attack': expected a hit event at 0.7 s as player body 1 'Talon' in "
       "fighters.json gives"},
  };
  for (const Case& c : cases) {
    const auto agree = scene::CheckFigureClips(c.figure, "player_1.glb", truth, false, 1, "Talon");
    // The whole message is compared, so the wording and the number format ("2 s", not "2.0 s") are
    // part of what is fixed here.
    EXPECT_EQ(agree ? std::string() : agree.error().Text(), c.text);
  }
  FigureAsset no_run = Clips(2.2f, 0.9f, 1.4f, {0.7f});
  // Position 1 is the run clip, which leaves idle and attack in place.
  no_run.clips.erase(no_run.clips.begin() + 1);
  const auto agree = scene::CheckFigureClips(no_run, "enemy_3.glb", truth, true, 3, "Thrower");
  ASSERT_FALSE(agree);
  EXPECT_EQ(agree.error().Text(),
            "enemy_3.glb: clip 'run': expected the clip that enemy body 3 'Thrower' in "
            "fighters.json plays");
}

// Each level's shape weights must read as a stronger fighter: a figure never gets smaller from
// one level to the next, and its last level is clearly fuller than its first.
TEST(FigureFiles, EveryLevelLooksAtLeastAsStrongAsTheOneBefore) {
  const scene::Content& content = Shipped();
  for (bool enemy : {false, true}) {
    const scene::TemplateData& side = enemy ? content.enemy : content.player;
    for (std::size_t b = 0; b < side.bodies.size(); ++b) {
      const FigureAsset figure = Load(enemy, b);
      const auto* body = figure.FindMesh("Body");
      ASSERT_NE(body, nullptr);
      // One rest-pose palette serves every level, so a difference in area can come only from the
      // weights.
      const auto palette = platform::figure::JointMatrices(
          figure.skeleton, platform::figure::RestPose(figure.skeleton));
      // The body's skinned surface area: every shape makes its parts fuller.
      const auto girth = [&](std::vector<float> weights) {
        // The weights are taken by value, so scaling them here leaves the caller's numbers alone.
        for (float& w : weights) w *= platform::figure::kViewWeightScale;
        const auto p = platform::figure::Skin(*body, palette, weights).positions;
        float area = 0;
        // Each three indices form a triangle whose area is half the length of the cross product of
        // two edges. Edges (3,0,0) and (0,4,0) give a cross product of length 12 and an area of 6.
        for (std::size_t i = 0; i + 2 < body->indices.size(); i += 3) {
          const glm::vec3 a = p[body->indices[i]], b = p[body->indices[i + 1]],
                          c = p[body->indices[i + 2]];
          area += 0.5f * glm::length(glm::cross(b - a, c - a));
        }
        return area;
      };
      std::vector<float> widths;
      for (const KRU_Unit_Specification& level : side.bodies[b].stats) {
        // Enemy bodies are shaped by a single weight, player bodies by four, whose order must
        // match the mesh's shapes.
        if (enemy) {
          widths.push_back(girth({level.man_preset->val}));
        } else {
          const auto& w = *level.woman_preset;
          widths.push_back(girth({w.boobs, w.buttocks, w.legs, w.hands}));
        }
      }
      for (std::size_t l = 1; l < widths.size(); ++l) {
        EXPECT_GE(widths[l], widths[l - 1]) << side.bodies[b].name << " level " << l;
      }
      // Equal neighbours pass the loop above, so this demands real growth overall: from an area of
      // 100 the last level must exceed about 110. A body with just one level would fail.
      EXPECT_GT(widths.back(), widths.front() * 1.1f) << side.bodies[b].name;
    }
  }
}

// The nail attack sets the hands weight to the target's distance. Two fighters in contact
// stand at least their two radii apart, so at every level the rest weight must lie below that
// and the claws must reach further forward (toward the target) at the hit moment.
TEST(FigureFiles, TalonNailsGrowTowardTheTargetAtEveryLevel) {
  constexpr float kContactDistance = 4.4f;  // two fighter radii of 2.2
  const FigureAsset talon = Load(false, 1);
  const auto* body = talon.FindMesh("Body");
  const FigureClip* attack = talon.FindClip(scene::kAttackClip);
  ASSERT_TRUE(body && attack);
  // The pose is sampled at the attack's first event, so that clip must have at least one.
  const auto palette = platform::figure::JointMatrices(
      talon.skeleton,
      platform::figure::SamplePose(talon.skeleton, *attack, attack->events.front().time));
  // Hands is the fourth weight; the other three stay at zero so that only the nails change. The
  // result is the largest z of any skinned vertex.
  const auto reach = [&](float hands) {
    const auto s = platform::figure::Skin(*body, palette,
                                          {0, 0, 0, hands * platform::figure::kViewWeightScale});
    float z = -1e9f;
    for (const auto& p : s.positions) z = std::max(z, p.z);
    return z;
  };
  for (const KRU_Unit_Specification& level : Shipped().player.bodies[1].stats) {
    const float rest = level.woman_preset->hands;
    ASSERT_LT(rest, kContactDistance);
    // The gain must exceed 0.3 for each unit of weight added. With a rest weight of 2.4 the weight
    // grows by 2.0, so the reach must grow by more than 0.6. The assertion before it keeps this
    // margin above zero.
    EXPECT_GT(reach(kContactDistance), reach(rest) + 0.3f * (kContactDistance - rest))
        << "level with hands " << rest;
  }
}

// The drawn game's loader stops at the first bad figure and names its file and the fault.
TEST(FigureFiles, LoadingEveryFigureNamesTheFileAtFault) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* file;
    void (*spoil)(const fs::path& file);
    const char* says;
  };
  const Case cases[] = {
      {"missing", "player_2.glb", [](const fs::path& f) { fs::remove(f); }, "player_2.glb"},
      {"cut short", "enemy_1.glb",
       [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, "enemy_1.glb"},
  };
  const scene::Content& content = Shipped();
  {
    // The unspoiled directory must load first, or the failures below would prove nothing about the
    // spoiled file.
    auto all = scene::LoadFigures(MB_FIGURES_DIR, content);
    ASSERT_TRUE(all) << all.error().Text();
    EXPECT_EQ(all.value()->player.size(), content.player.bodies.size());
    EXPECT_EQ(all.value()->enemy.size(), content.enemy.bodies.size());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils its own fresh copy, so the shipped files and the other cases are untouched.
    test_support::TempDir dir("figures");
    fs::copy(MB_FIGURES_DIR, dir.path(), fs::copy_options::recursive);
    c.spoil(dir.path() / c.file);
    const auto loaded = scene::LoadFigures(dir.path(), content);
    ASSERT_FALSE(loaded);
    const std::string text = loaded.error().Text();
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    // The message must fit on one line.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

// Clips that disagree with the content refuse the set as well.
TEST(FigureFiles, LoadingRefusesClipsThatDisagreeWithTheContent) {
  // Loaded separately because the attack length is changed below, which must not reach the content
  // shared by other tests.
  auto content = scene::LoadContent(MB_ASSETS_DIR);
  ASSERT_TRUE(content) << content.error().Text();
  // A quarter of a second is far beyond the sub-millisecond difference that the clip check lets
  // pass.
  content.value()->enemy.clips[3].attack += 0.25f;
  const auto loaded = scene::LoadFigures(MB_FIGURES_DIR, *content.value());
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().Text().find("enemy_3.glb"), std::string::npos) << loaded.error().Text();
}

// The lowest and highest corner of a mesh's vertices.
std::pair<glm::vec3, glm::vec3> Bounds(const platform::figure::FigureMesh& mesh) {
  glm::vec3 low(1e9f), high(-1e9f);
  for (const glm::vec3& p : mesh.positions) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  return {low, high};
}

TEST(FigureFiles, EveryMeshHasALighterFarMeshOfTheSameShape) {
  const scene::Content& content = Shipped();
  for (bool enemy : {false, true}) {
    for (std::size_t b = 0; b < (enemy ? content.enemy : content.player).bodies.size(); ++b) {
      const FigureAsset figure = Load(enemy, b);
      for (const auto& mesh : figure.meshes) {
        const std::string what = scene::FigureFileName(enemy, b) + " " + mesh.name;
        ASSERT_NE(mesh.far, nullptr) << what;
        // Equal counts are allowed here, as a mesh may have little to drop; the body alone is held
        // to a stricter limit below.
        EXPECT_LE(mesh.far->indices.size(), mesh.indices.size()) << what;
        EXPECT_EQ(mesh.far->primitives.size(), mesh.primitives.size()) << what;
        // The names must match in order too, so that a list of weights means the same shapes on
        // both meshes.
        EXPECT_EQ(mesh.far->target_names, mesh.target_names) << what;
        // Seen small, the figure keeps its outline: fewer facets on the same pieces.
        const auto [low, high] = Bounds(mesh);
        const auto [far_low, far_high] = Bounds(*mesh.far);
        // The box diagonal sets the tolerance: with a diagonal of 4, each corner may move by less
        // than 0.2.
        const float size = glm::length(high - low);
        EXPECT_LT(glm::length(far_low - low), 0.05f * size) << what;
        EXPECT_LT(glm::length(far_high - high), 0.05f * size) << what;
      }
      const auto* body = figure.FindMesh("Body");
      ASSERT_NE(body, nullptr);
      // Multiplying before the integer division keeps precision: a body of 3000 indices needs a
      // far mesh of fewer than 2250.
      EXPECT_LT(body->far->indices.size(), body->indices.size() * 3 / 4)
          << scene::FigureFileName(enemy, b);
    }
  }
}

}  // namespace
