// Draws every generated figure into a PNG sheet to look at before a renderer exists: level 1
// and level 4 looks (rows), at idle, run, the attack's hit moment, and from the side.
//   figure_preview FIGURES_DIR ASSETS_DIR OUT_DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "Raster.h"
#include "platform/figure/FigureSkinning.h"
#include "scene/FigureLayouts.h"

namespace {

using nlohmann::json;
namespace pf = platform::figure;

json Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// Colours and morph weights for one drawing, in the order of the asset's meshes. Draw looks both
// up by mesh index, so each mesh needs an entry even if nothing changes.
struct Look {
  std::vector<std::vector<glm::vec3>> colors;  // per mesh, per slot
  std::vector<std::vector<float>> weights;     // per mesh, view weights
};

// A preset may leave a material out: anything but a string keeps the fallback, which is mostly the
// colour stored in the figure file. A name that isn't among the materials throws.
glm::vec3 Color(const json& materials, const json& name, glm::vec3 fallback) {
  if (!name.is_string()) return fallback;
  const json& c = materials.at("materials").at(name.get<std::string>()).at("color");
  return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>()};
}

// Starts from the figure's own colours and zero weights, then overrides them by mesh name. Meshes
// with other names keep their defaults.
Look WomanLook(const pf::FigureAsset& a, const json& p, const json& materials) {
  Look look;
  for (const pf::FigureMesh& m : a.meshes) {
    std::vector<glm::vec3> slots;
    for (const pf::MeshPrimitive& prim : m.primitives) slots.push_back(glm::vec3(prim.base_color));
    std::vector<float> weights(m.target_names.size(), 0);
    if (m.name == "Body") {
      for (std::size_t s = 0; s < slots.size(); ++s)
        slots[s] = Color(materials, p["materials"][s], slots[s]);
      // The order must match the Body mesh's morph targets, as Draw passes the weights on by
      // position. The hands come last, at index 3, which main uses for the nail shot.
      weights = {p["boobs"].get<float>(), p["buttocks"].get<float>(), p["legs"].get<float>(),
                 p["hands"].get<float>()};
    } else if (m.name == "Hair") {
      slots[0] = Color(materials, p["hair"], slots[0]);
      weights = {p["hair_blend"].get<float>()};
    } else if (m.name == "Eyes") {
      slots[0] = Color(materials, p["eye"], slots[0]);
    } else if (m.name == "Shoes") {
      slots[0] = Color(materials, p["shoes"], slots[0]);
    }
    look.colors.push_back(slots);
    look.weights.push_back(weights);
  }
  return look;
}

// Body slots take the preset's first materials in order. The remaining meshes take later entries,
// and which slots they fill depends on the body index.
Look ManLook(const pf::FigureAsset& a, const json& p, const json& materials, std::size_t body) {
  Look look;
  const json& mats = p["materials"];
  for (const pf::FigureMesh& m : a.meshes) {
    std::vector<glm::vec3> slots;
    for (const pf::MeshPrimitive& prim : m.primitives) slots.push_back(glm::vec3(prim.base_color));
    std::vector<float> weights(m.target_names.size(), 0);
    if (m.name == "Body") {
      for (std::size_t s = 0; s < slots.size(); ++s) slots[s] = Color(materials, mats[s], slots[s]);
      weights = {p["val"].get<float>()};
    } else if (body == 2) {
      slots[1] = Color(materials, mats[8], slots[1]);
      slots[2] = Color(materials, mats[9], slots[2]);
      slots[3] = Color(materials, mats[7], slots[3]);
    } else {
      slots[body == 3 ? 2 : 1] = Color(materials, mats[9], slots[1]);
    }
    look.colors.push_back(slots);
    look.weights.push_back(weights);
  }
  return look;
}

// Skins each mesh on the CPU, turns it by the yaw, and projects it without perspective. With no
// clip the figure stands in its rest pose.
void Draw(preview::Raster& r, const pf::FigureAsset& a, const Look& look,
          const pf::FigureClip* clip, float time, float yaw_degrees) {
  const auto pose = clip ? pf::SamplePose(a.skeleton, *clip, time) : pf::RestPose(a.skeleton);
  const auto palette = pf::JointMatrices(a.skeleton, pose);
  // The panel's height spans 12.5 units. At 338 pixels that is about 27 per unit, so a figure 9
  // units high takes some 243 pixels.
  const float scale = r.height() / 12.5f;
  const glm::mat4 view = glm::rotate(glm::mat4(1), glm::radians(yaw_degrees), glm::vec3(0, 1, 0));
  const glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 0.8f, 0.6f));
  for (std::size_t m = 0; m < a.meshes.size(); ++m) {
    const pf::FigureMesh& mesh = a.meshes[m];
    std::vector<float> w;
    // The look holds view weights; the scale turns them into the weights that skinning takes.
    for (float v : look.weights[m]) w.push_back(v * pf::kViewWeightScale);
    const pf::SkinnedVertices s = pf::Skin(mesh, palette, w);
    std::vector<glm::vec3> screen;
    for (const glm::vec3& p : s.positions) {
      const glm::vec3 v = glm::vec3(view * glm::vec4(p, 1));
      // The ground sits a tenth of the way up, and y grows upward here. The depth stays in model
      // units, larger being nearer to the viewer.
      screen.push_back({r.width() * 0.5f + v.x * scale, r.height() * 0.1f + v.y * scale, v.z});
    }
    for (std::size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
      const pf::MeshPrimitive& prim = mesh.primitives[pi];
      // Stops before an incomplete last triangle instead of reading past the primitive's range.
      for (std::uint32_t i = prim.first_index; i + 2 < prim.first_index + prim.index_count;
           i += 3) {
        const std::uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1],
                            ic = mesh.indices[i + 2];
        glm::vec3 n =
            glm::cross(s.positions[ib] - s.positions[ia], s.positions[ic] - s.positions[ia]);
        // Triangles with no area have no direction, and normalising their normal would divide by
        // zero.
        if (glm::length(n) < 1e-12f) continue;
        n = glm::normalize(glm::vec3(view * glm::vec4(n, 0)));
        // The normal is already turned by the yaw, so the light stays fixed to the viewer. A face
        // turned straight to the viewer gets about 0.93, one turned straight away 0.30. Triangle
        // clamps the resulting colour.
        const float lit = 0.45f + 0.6f * std::max(0.0f, glm::dot(n, light)) + 0.15f * n.z;
        r.Triangle(screen[ia], screen[ib], screen[ic], look.colors[m][pi] * lit);
      }
    }
  }
}

}  // namespace

// Makes one sheet per figure, with two rows of six shots. It stops with 1 at the first figure that
// can't be loaded or saved.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: figure_preview FIGURES_DIR ASSETS_DIR OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path assets = argv[2];
  const json fighters = Read(assets / "fighters.json");
  const json presets = Read(assets / "presets.json");
  const json materials = Read(assets / "materials.json");
  std::filesystem::create_directories(argv[3]);
  constexpr int kPanel = 260;
  constexpr int kShots = 6;
  constexpr float kContactDistance = 4.4f;
  for (bool enemy : {false, true}) {
    const json& bodies = fighters.at(enemy ? "enemy" : "player").at("bodies");
    for (std::size_t b = 0; b < bodies.size() && b < 4; ++b) {
      // The layout handed to LoadFigure differs by body for men, while all women share one.
      const auto layout = enemy ? scene::ManFigureLayout(b) : scene::WomanFigureLayout();
      const std::string file = scene::FigureFileName(enemy, b);
      auto asset = pf::LoadFigure(std::filesystem::path(argv[1]) / file, layout);
      if (!asset) {
        std::fprintf(stderr, "%s\n", asset.error().Text().c_str());
        return 1;
      }
      const pf::FigureAsset& a = asset.value();
      const json& stats = bodies[b].at("stats");
      const pf::FigureClip* run = a.FindClip(scene::kRunClip);
      const pf::FigureClip* attack = a.FindClip(scene::kAttackClip);
      const float hit = attack->events.front().time;
      // Two rows of panels, each 260 wide and 338 high, give a sheet of 1560 by 676.
      preview::Raster sheet(kPanel * kShots, kPanel * 2 * 13 / 10, {0.55f, 0.75f, 0.95f});
      for (int row = 0; row < 2; ++row) {
        // The upper row shows the first stats entry and the lower row the last, however many there
        // are.
        const std::size_t level = row == 0 ? 0 : stats.size() - 1;
        const json& s = stats[level];
        const json& p = enemy ? presets["man"][s["man_preset"].get<std::string>()]
                              : presets["woman"][s["woman_preset"].get<std::string>()];
        const Look look = enemy ? ManLook(a, p, materials, b) : WomanLook(a, p, materials);
        // The last shot is the talon's nail attack with the target just in reach.
        Look nails = look;
        // Overrides the hands weight, which needs Body to be the first mesh. The distance is a
        // view weight like the rest, so Draw still scales it.
        if (!enemy && b == 1) nails.weights[0][3] = kContactDistance;
        // Each shot refers to its look without copying it, so `look` and `nails` must outlive the
        // array.
        struct Shot {
          const pf::FigureClip* clip;
          float time, yaw;
          const Look& look;
        } shots[] = {{nullptr, 0, 0, look},
                     {a.FindClip(scene::kIdleClip), 0.3f, 25, look},
                     {run, run->length * 0.25f, 60, look},
                     {attack, hit, 0, look},
                     {attack, hit, 90, look},
                     {attack, hit, 60, nails}};
        for (int col = 0; col < kShots; ++col) {
          // Each shot has its own raster and so its own depth buffer. The lower row's background
          // is slightly redder, to tell the rows apart.
          preview::Raster panel(kPanel, kPanel * 13 / 10, {0.55f + 0.05f * row, 0.75f, 0.95f});
          Draw(panel, a, shots[col].look, shots[col].clip, shots[col].time, shots[col].yaw);
          sheet.Blit(panel, col * kPanel, row * kPanel * 13 / 10);
        }
      }
      const std::string out = (std::filesystem::path(argv[3]) / (file + ".png")).string();
      if (!sheet.Save(out.c_str())) return 1;
    }
  }
  return 0;
}
