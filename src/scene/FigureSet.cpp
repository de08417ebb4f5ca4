/*
 * Loads one figure per body for the player and then the enemy, and looks them up by side and body.
 * Content decides how many bodies there are, and the layout and clip checks run before a figure is
 * stored.
 */
#include "scene/FigureSet.h"

#include <utility>

#include "scene/Content.h"
#include "scene/FigureClipsCheck.h"
#include "scene/FigureLayouts.h"

namespace scene {

const platform::figure::FigureAsset* FigureSet::Find(bool enemy, std::size_t body) const {
  const auto& side = enemy ? this->enemy : player;
  return body < side.size() ? &side[body] : nullptr;
}

platform::core::Result<std::unique_ptr<FigureSet>> LoadFigures(const std::filesystem::path& folder,
                                                               const Content& content) {
  auto set = std::make_unique<FigureSet>();
  for (const bool enemy : {false, true}) {
    const TemplateData& side = enemy ? content.enemy : content.player;
    auto& loaded = enemy ? set->enemy : set->player;
    for (std::size_t body = 0; body < side.bodies.size(); ++body) {
      const std::string file = FigureFileName(enemy, body);
      const auto layout = enemy ? ManFigureLayout(body) : WomanFigureLayout();
      auto figure = platform::figure::LoadFigure(folder / file, layout);
      if (!figure) return figure.error();
      // A body without clip data skips the clip check but is still loaded.
      if (body < side.clips.size()) {
        const auto agree = CheckFigureClips(figure.value(), file, side.clips[body], enemy, body,
                                            side.bodies[body].name);
        if (!agree) return agree.error();
      }
      // Appending in body order, with a return on any failure, keeps each figure's index equal to
      // its body.
      loaded.push_back(std::move(figure).value());
    }
  }
  return set;
}

}  // namespace scene
