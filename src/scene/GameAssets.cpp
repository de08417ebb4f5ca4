#include "scene/GameAssets.h"

#include "flow/Names.h"

namespace scene {

GameAssets::GameAssets(const Content& content) {
  for (const LevelData& data : content.levels) {
    auto level = std::make_unique<KRU_Level>();
    level->types_0 = data.types[0];
    level->levels_0 = data.levels[0];
    level->types_1 = data.types[1];
    level->levels_1 = data.levels[1];
    level->types_2 = data.types[2];
    level->levels_2 = data.levels[2];
    level->my_types_0 = data.my_types[0];
    level->my_levels_0 = data.my_levels[0];
    level->my_types_1 = data.my_types[1];
    level->my_levels_1 = data.my_levels[1];
    level->my_types_2 = data.my_types[2];
    level->my_levels_2 = data.my_levels[2];
    levels_.push_back(std::move(level));
  }
  AddClips(content.player, false);
  AddClips(content.enemy, true);
}

std::string GameAssets::ClipName(bool enemy, std::size_t body, const char* kind) {
  return std::string(enemy ? "enemy/" : "player/") + std::to_string(body) + "/" + kind;
}

void GameAssets::AddClips(const TemplateData& data, bool enemy) {
  for (std::size_t i = 0; i < data.bodies.size(); ++i) {
    const BodyClipsData& c = data.bodies[i].clips;
    clips_.Add({ClipName(enemy, i, "idle"), c.idle, true, {}});
    clips_.Add({ClipName(enemy, i, "run"), c.run, true, {}});
    // The blow lands at the attack clip's own hit event.
    clips_.Add({ClipName(enemy, i, "attack"),
                c.attack,
                false,
                {{c.hit, names::kHitFireEvent, static_cast<int>(i)}}});
  }
}

const KRU_Woman_Presets* GameAssets::Woman(const WomanPresetData* data) {
  if (!data) return nullptr;
  auto& slot = woman_[data];
  if (!slot) {
    slot = std::make_unique<KRU_Woman_Presets>();
    slot->name = data->name;
    slot->boobs = data->boobs;
    slot->buttocks = data->buttocks;
    slot->legs = data->legs;
    slot->hands = data->hands;
    slot->hair_blend = data->hair_blend;
    slot->materials = data->materials;
    slot->eye = data->eye;
    slot->shoes = data->shoes;
    slot->hair = data->hair;
  }
  return slot.get();
}

const KRU_Man_Presets* GameAssets::Man(const ManPresetData* data) {
  if (!data) return nullptr;
  auto& slot = man_[data];
  if (!slot) {
    slot = std::make_unique<KRU_Man_Presets>();
    slot->name = data->name;
    slot->val = data->val;
    slot->materials = data->materials;
  }
  return slot.get();
}

}  // namespace scene
