#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "field/KRU_Level.h"
#include "platform/anim/Clip.h"
#include "scene/Content.h"
#include "visuals/KRU_Man_Presets.h"
#include "visuals/KRU_Woman_Presets.h"

namespace scene {

// The game's data assets made from the loaded content: level layouts and look presets. Lives
// as long as the scene that points into it.
class GameAssets {
 public:
  explicit GameAssets(const Content& content);
  GameAssets(const GameAssets&) = delete;
  GameAssets& operator=(const GameAssets&) = delete;

  const std::vector<std::unique_ptr<KRU_Level>>& levels() const { return levels_; }
  const KRU_Woman_Presets* Woman(const WomanPresetData* data);
  const KRU_Man_Presets* Man(const ManPresetData* data);

  // Where the figures' clips come from; named "<side>/<body>/<idle|run|attack>".
  const platform::anim::ClipSource& clips() const { return clips_; }
  static std::string ClipName(bool enemy, std::size_t body, const char* kind);

 private:
  void AddClips(const TemplateData& data, bool enemy);

  std::vector<std::unique_ptr<KRU_Level>> levels_;
  platform::anim::MemoryClipSource clips_;
  std::unordered_map<const WomanPresetData*, std::unique_ptr<KRU_Woman_Presets>> woman_;
  std::unordered_map<const ManPresetData*, std::unique_ptr<KRU_Man_Presets>> man_;
};

}  // namespace scene
