/*
 * Fills HUD images with drawn pictures of fighters. AddFigurePortraits attaches a component to
 * each image it finds by path, so the HUD has to be built first. In LateUpdate the component turns
 * body type and level into a figure and a preset, keeps the pair as its key and asks the
 * PortraitList for a portrait when there is no entry yet. TakeTexture copies the entry's texture
 * to the image, right then and again whenever the list signals that it has drawn.
 */
#include "scene/FigurePortrait.h"

#include <algorithm>

#include "game/field/KRU_Field.h"
#include "game/flow/Names.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/figure/FigureAsset.h"
#include "platform/widgets/Image.h"
#include "scene/Content.h"
#include "scene/FigureLayouts.h"
#include "scene/FigureSet.h"

namespace scene {

using platform::render::PortraitLook;
using platform::render::PortraitMesh;

namespace {

// Early in the idle's sway, where the arms hang clear of the body.
constexpr float kIdleMoment = 0.25f;

// Gives one colour per primitive of the mesh: a missing or null material falls back to the
// primitive's base colour, and materials past the last primitive are ignored. The result points at
// `mesh`, which must outlive it.
PortraitMesh Part(const platform::figure::FigureMesh& mesh, std::vector<float> weights,
                  const std::vector<const platform::render::Material*>& materials) {
  PortraitMesh part{&mesh, std::move(weights), {}};
  for (std::size_t slot = 0; slot < mesh.primitives.size(); ++slot) {
    const auto* material = slot < materials.size() ? materials[slot] : nullptr;
    part.colors.push_back(material ? material->color : mesh.primitives[slot].base_color);
  }
  return part;
}

}  // namespace

PortraitLook WomanPortraitLook(const platform::figure::FigureAsset& figure,
                               const KRU_Woman_Presets& preset) {
  PortraitLook look;
  look.figure = &figure;
  if (const auto* body = figure.FindMesh("Body")) {
    look.meshes.push_back(
        Part(*body, {preset.boobs, preset.buttocks, preset.legs, preset.hands}, preset.materials));
  }
  const std::pair<const char*, const platform::render::Material*> singles[] = {
      {"Hair", preset.hair}, {"Eyes", preset.eye}, {"Shoes", preset.shoes}};
  for (const auto& [name, material] : singles) {
    const auto* mesh = figure.FindMesh(name);
    if (!mesh) continue;
    std::vector<float> weights;
    // Of these three only the hair has a blend weight; eyes and shoes pass an empty list.
    if (std::string_view(name) == "Hair") weights.push_back(preset.hair_blend);
    look.meshes.push_back(Part(*mesh, std::move(weights), {material}));
  }
  look.clip = figure.FindClip(kIdleClip);
  // A clip of length 2 is shown at 0.5; a figure without the idle clip stays at 0.
  look.time = look.clip ? look.clip->length * kIdleMoment : 0;
  return look;
}

void FigurePortrait::Awake() {
  image_ = game_object().GetComponent<platform::ui::Image>();
  list_ = game_object().scene().FindService<platform::render::PortraitList>();
}

void FigurePortrait::OnEnable() {
  if (list_) list_->on_drawn().Add(this, &FigurePortrait::TakeTexture);
}

void FigurePortrait::OnDisable() {
  if (list_) list_->on_drawn().Remove(this, &FigurePortrait::TakeTexture);
}

void FigurePortrait::LateUpdate() {
  if (!image_ || !list_ || !figures || !side || type < 0 ||
      type >= static_cast<int>(side->bodies.size())) {
    return;
  }
  const auto* figure = figures->Find(false, static_cast<std::size_t>(type));
  const auto& stats = side->bodies[static_cast<std::size_t>(type)].stats;
  // Empty stats must be turned away here: the clamp below would get an upper bound of -1, under
  // its lower bound.
  if (!figure || stats.empty()) return;
  const int wanted = level >= 0 ? level : KRU_Field::kBornLevel;
  // The level indexes the stats directly, from 0. With three entries, level 3 is past the end and
  // shows entry 2.
  const int at = std::clamp(wanted, 0, static_cast<int>(stats.size()) - 1);
  const KRU_Woman_Presets* preset = stats[static_cast<std::size_t>(at)].woman_preset;
  if (!preset) return;
  key_ = platform::render::PortraitKey{figure, preset};
  if (!list_->Find(*key_)) list_->Ask(*key_, WomanPortraitLook(*figure, *preset));
  TakeTexture();
}

// The signal can come before the first LateUpdate has set a key; the image then gets texture 0. A
// key is set only after `list_` was checked, so `list_` needs no test of its own here.
void FigurePortrait::TakeTexture() {
  if (!image_) return;
  const auto* entry = key_ ? list_->Find(*key_) : nullptr;
  image_->texture = entry ? entry->texture : 0;
}

void AddFigurePortraits(platform::core::Scene& scene, const Content& content,
                        const FigureSet& figures) {
  // Both pointers handed over here are kept, so the content and the figures must outlive the
  // scene. A path that leads to no image is skipped silently.
  const auto attach = [&](const std::string& path, int type, int level) {
    platform::core::GameObject* picture = scene.Find(path);
    if (!picture || !picture->GetComponent<platform::ui::Image>()) return;
    auto& portrait = picture->AddComponent<FigurePortrait>();
    portrait.figures = &figures;
    portrait.side = &content.player;
    portrait.type = type;
    portrait.level = level;
  };
  const int bodies = static_cast<int>(content.player.bodies.size());
  for (int type = 0; type < bodies; ++type) {
    attach("HUD/Shop/" + names::BuyButton(type) + "/" + names::kPortrait, type, -1);
    for (int level = 1; level <= 3; ++level) {
      attach("HUD/Cards/Card/" + names::CardPicture(type, level), type, level);
    }
  }
  // The tutorial's own buy button buys body 0.
  attach(std::string("HUD/Setka/") + names::kBuyTutorialButton + "/Tutorial Portrait", 0, -1);
}

}  // namespace scene
