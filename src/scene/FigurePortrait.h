#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/render/PortraitList.h"

namespace platform::core {
class Scene;
}
namespace platform::ui {
class Image;
}
struct KRU_Woman_Presets;

namespace scene {

struct Content;
struct FigureSet;
struct TemplateData;

/// A player figure in the look of `preset`, idle, as a portrait shows it: the blend shapes and
/// materials its view would give it (a slot without a material keeps the file's colour).
platform::render::PortraitLook WomanPortraitLook(const platform::figure::FigureAsset& figure,
                                                 const KRU_Woman_Presets& preset);

// Shows player body type `type` at `level` (-1: the level a purchase gives) in the image on its
// object: asks the scene's PortraitList for the portrait and hands the image its texture as soon
// as it is drawn, in time for the frame that asked. Only while the object is active, so hidden
// cards cost nothing; without the list (a headless game) it does nothing.
class FigurePortrait : public platform::core::Behaviour<FigurePortrait> {
 public:
  const FigureSet* figures = nullptr;
  const TemplateData* side = nullptr;  // whose bodies' looks
  int type = 0;
  int level = -1;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void TakeTexture();

  platform::ui::Image* image_ = nullptr;
  platform::render::PortraitList* list_ = nullptr;
  std::optional<platform::render::PortraitKey> key_;  // what was asked for last
};

/// Puts a FigurePortrait on each of the HUD's pictures of a fighter, found by name: the shop's
/// buttons' portraits (the level a purchase gives) and the unlock card's pictures (their level).
void AddFigurePortraits(platform::core::Scene& scene, const Content& content,
                        const FigureSet& figures);

}  // namespace scene
