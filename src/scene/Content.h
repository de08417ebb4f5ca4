#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"

namespace scene {

struct FieldData {
  int width = 0;   // columns per half
  int height = 0;  // rows per half
  float cell_width = 0, cell_height = 0, cell_dx = 0, cell_dy = 0;
};

struct CameraRigData {
  glm::vec3 pivot_rotation{0}, carrier_position{0}, camera_rotation{0};  // Euler angles in degrees
  float field_of_view = 0, near_clip = 0, far_clip = 0;
};

struct SceneData {
  FieldData field;
  float finger_unit_up = 0;
  CameraRigData camera;
  float card_pause = 0;
  int remote_config_ready_frames = 0;
};

/// One level's line-up, rows front to back. A negative type leaves the cell empty; otherwise it
/// indexes that side's bodies and the paired entry is the fighter's level.
struct LevelData {
  std::array<std::vector<int>, 3> types, levels, my_types, my_levels;
};

/// Blend weights are authored 0..100. A null eye, shoes or hair leaves that mesh as it is.
struct WomanPresetData {
  std::string name;
  float boobs = 0, buttocks = 0, legs = 0, hands = 0, hair_blend = 0;
  std::vector<const platform::render::Material*> materials;  // at least 8 slots, none null
  const platform::render::Material* eye = nullptr;
  const platform::render::Material* shoes = nullptr;
  const platform::render::Material* hair = nullptr;
};

struct ManPresetData {
  std::string name;
  float val = 0;
  std::vector<const platform::render::Material*> materials;  // at least 10 slots, none null
};

/// One body at one level. Player bodies set woman_preset, enemy bodies man_preset; the other
/// stays null. The reload is in tenths of a second.
struct SpecificationData {
  int life = 0, attack = 0, earn_per_attack = 0, earn_per_hit = 0, second_to_attack = 0;
  const WomanPresetData* woman_preset = nullptr;
  const ManPresetData* man_preset = nullptr;
};

/// Lengths in seconds of a body's three clips, and the clip time at which its attack lands.
struct BodyClipsData {
  float idle = 1, run = 1, attack = 1, hit = 0.5f;
};

struct BodyData {
  std::string name;
  bool fire = false;  // ranged: stands and throws
  BodyClipsData clips;
  std::vector<SpecificationData> stats;  // index = level; never empty
};

struct TemplateData {
  float die_destroy = 0;  // seconds a dead fighter stays
  float level_scale = 0;
  float die_force = 0;           // bound of the random push each rag-doll part gets at death
  std::vector<BodyData> bodies;  // 1 to 4
};

/// Everything the content files describe. The preset and material pointers point into the
/// maps below, so the whole is pinned in place: neither copyable nor movable.
struct Content {
  Content() = default;
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;

  SceneData scene;
  std::vector<LevelData> levels;  // never empty
  TemplateData player, enemy;

  std::map<std::string, platform::render::Material, std::less<>> materials;
  std::map<std::string, WomanPresetData, std::less<>> woman_presets;
  std::map<std::string, ManPresetData, std::less<>> man_presets;

  /// Null when there is none of that name.
  const platform::render::Material* FindMaterial(std::string_view name) const;
  const WomanPresetData* FindWomanPreset(std::string_view name) const;
  const ManPresetData* FindManPreset(std::string_view name) const;
};

/// One line: the file, where in it (a JSON pointer, or line and column for a syntax error) and
/// what was expected there.
class ContentError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

/// The files LoadContent reads from its folder, in the order it reads them.
inline constexpr const char* kContentFiles[] = {"materials.json", "presets.json", "scene.json",
                                                "levels.json", "fighters.json"};

/// Reads and checks the kContentFiles from `directory`, in that order. Throws ContentError at
/// the first problem.
std::unique_ptr<Content> LoadContent(const std::filesystem::path& directory);

}  // namespace scene
