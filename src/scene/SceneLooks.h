#pragma once

#include <glm/vec3.hpp>

namespace platform::core {
class GameObject;
}
namespace platform::render {
class SkinnedMeshRenderer;
}

namespace scene {

struct FieldData;

// The drawn look of the scene: shapes and shadows only, read by the renderer and by nothing the
// game decides with. A scene drawn without loaded figures (tests) shows each fighter as a figure
// of plain shapes on its rag doll's bones, coloured from its look's materials; every fighter
// stands on a disc of its side's colour.

struct FigureBones {
  platform::core::GameObject* hips = nullptr;
  platform::core::GameObject* chest = nullptr;
  platform::core::GameObject* head = nullptr;
  // The materials a figure's look sets: the body's slots (0 skin, 1 and 2 outfit, 3 trim,
  // 4 trousers) and, when there are ones, the hair and the eyes.
  platform::render::SkinnedMeshRenderer* body = nullptr;
  platform::render::SkinnedMeshRenderer* hair = nullptr;
  platform::render::SkinnedMeshRenderer* eyes = nullptr;
};

void AddStandInFigure(const FigureBones& bones, bool enemy);
// The fighter's side disc and its shadow, on the fighter's root.
void AddFighterBase(platform::core::GameObject& root, bool enemy);

// The two board halves (each `width` by `depth`), the cells of both grids and the centre line.
void AddBoardLook(platform::core::GameObject& board, const FieldData& field, float width,
                  float depth);
// The lit marker under a dragged fighter, on the cell template.
void AddCellMarkerLook(platform::core::GameObject& cell, float width, float depth);
// The health bar's dark back and its fill in the side's colour; `fill` is scaled by the
// fighter's life from its left end.
void AddHealthBarLook(platform::core::GameObject& bar, platform::core::GameObject& fill,
                      bool enemy);
// One gold star of the bar's row, one per level.
void AddStarLook(platform::core::GameObject& star);
// The thrown projectile: a chunky stone that shows its spin.
void AddProjectileLook(platform::core::GameObject& projectile);
// The arena floor, its walls and the stands around the board.
void AddArena(platform::core::GameObject& root, float board_width, float board_depth);

}  // namespace scene
