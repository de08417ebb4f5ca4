/*
 * Registers idle, run and attack clips for each body of both sides under names made by ClipName;
 * only the attack carries an event.
 */
#include "scene/GameAssets.h"

#include "game/flow/Names.h"
#include "scene/Content.h"

namespace scene {

GameAssets::GameAssets(const Content& content) {
  AddClips(content.player, false);
  AddClips(content.enemy, true);
}

// ClipName(true, 2, "run") gives "enemy/2/run". FigurePose takes the part after the last slash to
// find the figure's own clip, so `kind` must match that clip's name.
std::string GameAssets::ClipName(bool enemy, std::size_t body, const char* kind) {
  return std::string(enemy ? "enemy/" : "player/") + std::to_string(body) + "/" + kind;
}

void GameAssets::AddClips(const TemplateData& data, bool enemy) {
  for (std::size_t i = 0; i < data.clips.size(); ++i) {
    const BodyClipsData& c = data.clips[i];
    clips_.Add({ClipName(enemy, i, "idle"), c.idle, true, {}});
    clips_.Add({ClipName(enemy, i, "run"), c.run, true, {}});
    // The blow lands at the attack clip's own hit event.
    clips_.Add({ClipName(enemy, i, "attack"),
                c.attack,
                false,
                {{c.hit, names::kHitFireEvent, static_cast<int>(i), names::kHitFireEventId}}});
  }
}

}  // namespace scene
