/*
 * Builds the visible shapes of the scene out of boxes, capsules, spheres and discs. The functions
 * are independent of each other: each hangs its shapes as children under the objects it is given,
 * and nothing is remembered between calls. Nearly all of it goes through one helper, which creates
 * the child, places it in the parent's local space and colours it. Small offsets in height or
 * depth between layers decide which surface is seen.
 */
#include "scene/SceneLooks.h"

#include <cmath>
#include <glm/vec4.hpp>
#include <numbers>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "scene/Content.h"

namespace scene {

using platform::core::GameObject;
using platform::render::MeshRenderer;
using platform::render::Primitive;
using platform::render::SkinnedMeshRenderer;

namespace {

constexpr glm::vec4 kPlayerColor{0.22f, 0.55f, 1.0f, 1};
constexpr glm::vec4 kEnemyColor{1.0f, 0.32f, 0.26f, 1};
constexpr glm::vec4 kSkin{0.95f, 0.78f, 0.66f, 1};
constexpr glm::vec4 kDark{0.12f, 0.1f, 0.14f, 1};

// Names a material slot of a skinned renderer to take a colour from. A null `from` means the shape
// keeps its own colour.
struct Tint {
  SkinnedMeshRenderer* from = nullptr;
  int slot = 0;
};

// Position and scale are local to the parent, so a shape hung on a bone follows that bone. The
// mesh is returned so that callers can add glow or turn it.
MeshRenderer& Shape(GameObject& parent, const char* name, Primitive primitive, glm::vec3 position,
                    glm::vec3 scale, glm::vec4 color, Tint tint = {}) {
  GameObject& object = parent.scene().CreateObject(name, &parent);
  object.transform().SetLocalPosition(position);
  object.transform().SetLocalScale(scale);
  auto& mesh = object.AddComponent<MeshRenderer>();
  mesh.primitive = primitive;
  mesh.color = color;
  if (tint.from) {
    mesh.tint_from = tint.from;
    mesh.tint_slot = tint.slot;
  }
  return mesh;
}

glm::vec4 SideColor(bool enemy) { return enemy ? kEnemyColor : kPlayerColor; }

}  // namespace

// The hips, chest and head must be set, as they are dereferenced at once. The renderers may be
// null: with no body, its shapes keep the plain colours passed here.
void AddStandInFigure(const FigureBones& bones, bool enemy) {
  const glm::vec4 side = SideColor(enemy);
  const Tint skin{bones.body, 0};
  GameObject& hips = *bones.hips;
  Shape(hips, "Pelvis", Primitive::kBox, {0, 0, 0}, {2.9f, 1.5f, 1.9f}, side, {bones.body, 2});
  for (const float x : {-0.75f, 0.75f}) {
    Shape(hips, "Leg", Primitive::kCapsule, {x, -1.5f, 0}, {1.05f, 1.25f, 1.05f}, kDark,
          {bones.body, 4});
  }
  GameObject& chest = *bones.chest;
  Shape(chest, "Torso", Primitive::kCapsule, {0, 0.1f, 0}, {3.1f, 1.45f, 2.1f}, side,
        {bones.body, 1});
  Shape(chest, "Belt", Primitive::kBox, {0, -1.15f, 0}, {3.2f, 0.45f, 2.2f}, kDark,
        {bones.body, 3});
  for (const float x : {-1.95f, 1.95f}) {
    Shape(chest, "Arm", Primitive::kCapsule, {x, -0.1f, 0}, {0.85f, 1.25f, 0.85f}, kSkin, skin);
  }
  GameObject& head = *bones.head;
  Shape(head, "Face", Primitive::kSphere, {0, 0, 0}, glm::vec3(2.4f), kSkin, skin);
  // The cap follows the hair's first slot, or slot 9 of the body when the figure has no separate
  // hair.
  const Tint hair = bones.hair ? Tint{bones.hair, 0} : Tint{bones.body, 9};
  Shape(head, "HairCap", Primitive::kSphere, {0, 0.5f, -0.2f}, {2.55f, 1.6f, 2.55f}, kDark, hair);
  // Both eyes sit at positive z, so the figure faces +Z. Without an eye renderer the empty tint
  // leaves them dark.
  for (const float x : {-0.45f, 0.45f}) {
    Shape(head, "Eye", Primitive::kSphere, {x, 0.1f, 1.02f}, glm::vec3(0.42f), kDark,
          bones.eyes ? Tint{bones.eyes, 0} : Tint{});
  }
}

void AddFighterBase(GameObject& root, bool enemy) {
  // Discs of one side may overlap in one colour; the sides' lie apart so neither flickers.
  MeshRenderer& disc = Shape(root, "SideDisc", Primitive::kDisc, {0, enemy ? 0.36f : 0.32f, 0},
                             glm::vec3(7.2f), SideColor(enemy));
  disc.emissive = 0.55f;
  // Half of the disc's 7.2 scale; change the two together.
  root.AddComponent<platform::render::BlobShadow>().radius = 3.6f;
}

void AddBoardLook(GameObject& board, const FieldData& field, float width, float depth) {
  // Index 0 is the bluish half at negative z, index 1 the reddish one at positive z; the tiles
  // below use the same index.
  const glm::vec4 halves[2] = {{0.93f, 0.96f, 1.0f, 1}, {1.0f, 0.93f, 0.91f, 1}};
  const glm::vec4 tiles[2] = {{0.66f, 0.8f, 1.0f, 1}, {1.0f, 0.72f, 0.68f, 1}};
  // Half the length of a whole row, gaps included, which centres the grid on x = 0. Three cells of
  // width 10 with gaps of 2 give (2 * 2 + 10 * 3) * 0.5 = 17.
  const float limit_x = (field.cell_dx * static_cast<float>(field.width - 1) +
                         field.cell_width * static_cast<float>(field.width)) *
                        0.5f;
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? -1.0f : 1.0f;
    Shape(board, "HalfLook", Primitive::kBox, {0, -0.5f, sign * depth * 0.5f}, {width, 1, depth},
          halves[side]);
    for (int x = 0; x < field.width; ++x) {
      for (int z = 0; z < field.height; ++z) {
        // Steps by cell plus gap from the left edge to the cell's middle: with the numbers above,
        // the centres are -12, 0 and 12.
        const float cx = (field.cell_width + field.cell_dx) * static_cast<float>(x) - limit_x +
                         field.cell_width * 0.5f;
        // Rows count outwards from the centre line: a cell height of 10 and a gap of 2 give 5, 17,
        // 29, and `sign` mirrors them onto the other half.
        const float cz =
            (field.cell_height + field.cell_dy) * static_cast<float>(z) + field.cell_height * 0.5f;
        // At 0.92 of the cell, a strip of the half's colour stays visible between tiles even when
        // the gaps are zero.
        Shape(board, "CellTile", Primitive::kBox, {cx, 0, sign * cz},
              {field.cell_width * 0.92f, 0.2f, field.cell_height * 0.92f}, tiles[side]);
      }
    }
  }
  MeshRenderer& line =
      Shape(board, "CentreLine", Primitive::kBox, {0, 0.05f, 0}, {width, 0.3f, 0.7f}, {1, 1, 1, 1});
  line.emissive = 0.7f;
}

void AddCellMarkerLook(GameObject& cell, float width, float depth) {
  MeshRenderer& glow = Shape(cell, "Glow", Primitive::kBox, {0, 0.1f, 0},
                             {width * 1.02f, 0.3f, depth * 1.02f}, {0.45f, 1.0f, 0.35f, 1});
  glow.emissive = 1;
  glow.pulse = true;
}

// The bar turns +Z away from the camera: what lies further along z is behind.
void AddHealthBarLook(GameObject& bar, GameObject& fill, bool enemy) {
  // Lying behind the fill, the back shows as a rim around a full bar: 0.3 at each end, 0.2 above
  // and below.
  Shape(bar, "BarBack", Primitive::kBox, {0, 0, 0.2f}, {6.0f, 1.1f, 0.2f}, kDark).emissive = 1;
  const glm::vec4 life = enemy ? glm::vec4{1.0f, 0.35f, 0.3f, 1} : glm::vec4{0.4f, 0.95f, 0.35f, 1};
  // Hung on `fill` rather than `bar`, so that scaling that object changes the coloured part alone.
  Shape(fill, "BarFill", Primitive::kBox, {0, 0, 0}, {5.4f, 0.7f, 0.2f}, life).emissive = 1;
}

void AddStarLook(GameObject& star) {
  MeshRenderer& gem = Shape(star, "StarGem", Primitive::kBox, {0, 0, 0}, {1.3f, 1.3f, 0.3f},
                            {1.0f, 0.84f, 0.2f, 1});
  // The turn is on the gem, which leaves the star object's own rotation free; 45 degrees stands
  // the square on a corner.
  gem.transform().SetLocalEulerAngles({0, 0, 45});
  gem.emissive = 0.8f;
}

void AddProjectileLook(GameObject& projectile) {
  // A hot orange rock with a bright band: it must read against both halves of the board while
  // it tumbles.
  Shape(projectile, "Stone", Primitive::kBox, {0, 0, 0}, glm::vec3(2.4f), {1.0f, 0.45f, 0.12f, 1})
      .emissive = 0.35f;
  // Reaches 0.25 past the stone at both ends of x and is thinner on the other axes, so it shows on
  // two opposite faces.
  Shape(projectile, "Glint", Primitive::kBox, {0, 0, 0}, {2.9f, 0.8f, 0.8f}, {1.0f, 0.92f, 0.4f, 1})
      .emissive = 0.9f;
}

void AddArena(GameObject& root, float board_width, float board_depth) {
  // Sand inside a ring of stands, the ground beyond it a shade darker.
  Shape(root, "Ground", Primitive::kDisc, {0, -1.1f, 0}, glm::vec3(600), {0.86f, 0.6f, 0.38f, 1});
  // Raised 0.1 above the ground so that the two discs do not share a plane.
  Shape(root, "Sand", Primitive::kDisc, {0, -1.0f, 0}, glm::vec3(150), {1.0f, 0.8f, 0.52f, 1});
  // A low wooden frame around the board.
  const glm::vec4 wood{0.78f, 0.48f, 0.28f, 1};
  // Beams are 2 thick, so the extra 1 puts their inner faces on the board's edge: a width of 40
  // gives 21, a beam from 20 to 22.
  const float half_x = board_width * 0.5f + 1;
  // Not halved, because the board reaches a full `board_depth` to each side of the centre line.
  const float half_z = board_depth + 1;
  Shape(root, "FrameLeft", Primitive::kBox, {-half_x, 0, 0}, {2, 2.4f, half_z * 2 + 2}, wood);
  Shape(root, "FrameRight", Primitive::kBox, {half_x, 0, 0}, {2, 2.4f, half_z * 2 + 2}, wood);
  Shape(root, "FrameFront", Primitive::kBox, {0, 0, -half_z}, {half_x * 2, 2.4f, 2}, wood);
  Shape(root, "FrameBack", Primitive::kBox, {0, 0, half_z}, {half_x * 2, 2.4f, 2}, wood);
  // Torches on the frame's corners.
  const glm::vec4 flame{1.0f, 0.62f, 0.2f, 1};
  for (const float x : {-half_x, half_x}) {
    for (const float z : {-half_z, half_z}) {
      Shape(root, "Post", Primitive::kCapsule, {x, 3, z}, {1.6f, 3, 1.6f}, wood);
      Shape(root, "Flame", Primitive::kSphere, {x, 6.6f, z}, glm::vec3(2.2f), flame).emissive = 1;
    }
  }
  // The player's corner in front of the board, where the shop stands: a rug between barrels.
  Shape(root, "RugEdge", Primitive::kBox, {0, -0.95f, -half_z - 12}, {36, 0.2f, 12}, {1, 1, 1, 1});
  // Lies 0.05 higher and is 3 smaller both ways than the white box below, which leaves a border
  // 1.5 wide.
  Shape(root, "Rug", Primitive::kBox, {0, -0.9f, -half_z - 12}, {33, 0.2f, 9},
        {0.62f, 0.78f, 1.0f, 1});
  for (const float x : {-21.5f, 21.5f}) {
    Shape(root, "Barrel", Primitive::kCapsule, {x, 1.2f, -half_z - 12}, {4.2f, 2.4f, 4.2f}, wood);
    Shape(root, "Hoop", Primitive::kCapsule, {x, 1.4f, -half_z - 12}, {4.4f, 0.4f, 4.4f},
          {0.35f, 0.3f, 0.32f, 1});
  }
  // Stands in a ring round the sand, in bright alternating colours.
  const glm::vec4 stands[3] = {
      {1.0f, 0.85f, 0.3f, 1}, {0.35f, 0.8f, 0.55f, 1}, {0.95f, 0.45f, 0.6f, 1}};
  constexpr int kStands = 16;
  for (int i = 0; i < kStands; ++i) {
    // The added half step keeps every stand off the x and z axes: the first lies at 11.25 degrees,
    // the rest follow every 22.5.
    const float angle = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.5f) / kStands;
    GameObject& stand = root.scene().CreateObject("Stand", &root);
    stand.transform().SetLocalPosition({std::sin(angle) * 72, 2, std::cos(angle) * 72});
    // Using the position's angle as yaw points local +Z away from the centre, so the raised step
    // is at the back and the rail faces the board.
    stand.transform().SetLocalEulerAngles({0, glm::degrees(angle), 0});
    Shape(stand, "Block", Primitive::kBox, {0, 0, 0}, {26, 6, 8}, stands[i % 3]);
    Shape(stand, "Step", Primitive::kBox, {0, 4, 4}, {26, 6, 6}, stands[(i + 1) % 3]);
    Shape(stand, "Rail", Primitive::kBox, {0, 3.4f, -4.2f}, {26.5f, 0.8f, 0.8f}, {1, 1, 1, 1});
  }
}

}  // namespace scene
