#pragma once

#include <filesystem>
#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/field/KRU_Level.h"
#include "game/units/KRU_Body.h"
#include "game/visuals/KRU_Man_Presets.h"
#include "game/visuals/KRU_Woman_Presets.h"
#include "platform/core/Result.h"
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

// The ad manager's scene values (ad unit identifiers and switches); keys never live here.
struct AdsData {
  std::optional<std::string> interstitial, rewarded, banner;
  bool show_banner = true;
  bool show_debugger = false;
  bool attribution_debug = false;
  bool conversion_data = false;
};

struct SceneData {
  FieldData field;
  float finger_unit_up = 0;
  CameraRigData camera;
  float card_pause = 0;
  int remote_config_ready_frames = 0;
  std::optional<AdsData> ads;  // none: the scene carries no ad manager
};

/// Lengths in seconds of a body's three clips, and the clip time at which its attack lands.
struct BodyClipsData {
  float idle = 1, run = 1, attack = 1, hit = 0.5f;
};

struct TemplateData {
  float die_destroy = 0;  // seconds a dead fighter stays
  float level_scale = 0;
  float die_force = 0;  // bound of the random push each rag-doll part gets at death
  // 1 to 4, each with 1 to 10 levels of statistics. A player body's statistics set
  // woman_preset, an enemy body's man_preset, pointing into the Content; the other stays null.
  std::vector<KRU_Body> bodies;
  std::vector<BodyClipsData> clips;  // index = body
};

/// Everything the content files describe. The preset and material pointers point into the
/// maps below, so the whole is pinned in place: neither copyable nor movable.
struct Content {
  Content() = default;
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;

  SceneData scene;
  std::vector<KRU_Level> levels;  // never empty
  TemplateData player, enemy;

  std::map<std::string, platform::render::Material, std::less<>> materials;
  std::map<std::string, KRU_Woman_Presets, std::less<>> woman_presets;
  std::map<std::string, KRU_Man_Presets, std::less<>> man_presets;

  /// Null when there is none of that name.
  const platform::render::Material* FindMaterial(std::string_view name) const;
  const KRU_Woman_Presets* FindWomanPreset(std::string_view name) const;
  const KRU_Man_Presets* FindManPreset(std::string_view name) const;
};

/// The files LoadContent reads from its folder, in the order it reads them.
inline constexpr const char* kContentFiles[] = {"materials.json", "presets.json", "scene.json",
                                                "levels.json", "fighters.json"};

/// Reads and checks the kContentFiles from `directory`, in that order, up to the first problem.
/// The error is one line: its place is the file and where in it (a JSON pointer, or line and
/// column for a syntax error), its message what was expected there.
platform::core::Result<std::unique_ptr<Content>> LoadContent(
    const std::filesystem::path& directory);

}  // namespace scene
