/*
 * Checks the data that renderers carry, with nothing drawn: blend shape weights, material slots
 * and outline settings. The first tests change a mesh component on its own and look at the limits
 * of its arrays. The last one sends the same data through a scene's template copy, so a newly
 * added field that the copy must keep belongs there too.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Outline.h"
#include "platform/render/SkinnedMeshRenderer.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::render::Material;
using platform::render::Outline;
using platform::render::SkinnedMeshRenderer;

namespace {

TEST(SkinnedMeshRenderer, OutOfRangeBlendShapesReadZeroAndIgnoreWrites) {
  SkinnedMeshRenderer mesh;
  mesh.SetBlendShapeCount(3);
  mesh.SetBlendShapeWeight(0, 150.0f);  // weights are not clamped
  mesh.SetBlendShapeWeight(2, -20.0f);

  // With 3 shapes the valid indices are 0 to 2. The list has the nearest ones outside on both
  // sides, and the int extremes catch index arithmetic that would overflow.
  for (int index : {-1, 3, 4, 1000, INT_MIN, INT_MAX}) {
    mesh.SetBlendShapeWeight(index, 55.0f);
    EXPECT_EQ(mesh.GetBlendShapeWeight(index), 0.0f) << "index " << index;
  }
  // The refused writes must neither grow the array nor spill into a neighbouring shape.
  EXPECT_EQ(mesh.blend_shape_count(), 3);
  EXPECT_EQ(mesh.GetBlendShapeWeight(0), 150.0f);
  EXPECT_EQ(mesh.GetBlendShapeWeight(1), 0.0f);
  EXPECT_EQ(mesh.GetBlendShapeWeight(2), -20.0f);

  // Shrinking drops the shapes beyond the count; growing back brings them in at 0.
  mesh.SetBlendShapeCount(1);
  EXPECT_EQ(mesh.GetBlendShapeWeight(2), 0.0f);
  mesh.SetBlendShapeCount(3);
  EXPECT_EQ(mesh.GetBlendShapeWeight(0), 150.0f);
  // The earlier -20 must not come back: growing starts the shape afresh even if its old storage
  // was kept.
  EXPECT_EQ(mesh.GetBlendShapeWeight(2), 0.0f);
  mesh.SetBlendShapeCount(-4);
  // A negative count is taken as zero instead of being turned into a huge unsigned size.
  EXPECT_EQ(mesh.blend_shape_count(), 0);
}

TEST(SkinnedMeshRenderer, SetMaterialReplacesSlotZeroAndFillsAnEmptyArray) {
  // The mesh holds plain pointers to its materials. They are declared before it and so outlive it.
  const Material skin{"skin"};
  const Material cloth{"cloth"};
  const Material hair{"hair"};
  SkinnedMeshRenderer mesh;
  EXPECT_EQ(mesh.material(), nullptr);

  mesh.SetMaterial(&skin);
  EXPECT_EQ(mesh.shared_materials(), std::vector<const Material*>{&skin});

  mesh.SetSharedMaterials({&skin, &cloth});
  mesh.SetMaterial(&hair);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(mesh.shared_materials(), (std::vector<const Material*>{&hair, &cloth}));
  EXPECT_EQ(mesh.material(), &hair);

  mesh.SetSharedMaterials({});
  // An emptied array gives null again, as for a new mesh, and not the material last set.
  EXPECT_EQ(mesh.material(), nullptr);
}

TEST(RenderData, TemplateCopyKeepsWeightsMaterialsAndOutlineSettings) {
  const Material skin{"skin"};
  const Material cloth{"cloth", glm::vec4(0.2f, 0.3f, 0.4f, 1.0f)};
  Scene scene;
  GameObject& original = scene.CreateTemplate("Fighter");
  auto& mesh = original.AddComponent<SkinnedMeshRenderer>();
  mesh.SetBlendShapeCount(2);
  mesh.SetBlendShapeWeight(1, 75.0f);
  // The empty slot in the middle has to survive the copy in its place; dropping it would shift
  // `cloth` to another slot.
  mesh.SetSharedMaterials({&skin, nullptr, &cloth});
  auto& outline = original.AddComponent<Outline>();
  outline.color = glm::vec4(1.0f, 0.5f, 0.0f, 1.0f);
  outline.width = 4.0f;
  // Switched off because a new component could be enabled by default, which would hide a copy that
  // forgets the flag.
  outline.set_enabled(false);

  GameObject& copy = scene.Instantiate(original);
  const auto* copied_mesh = copy.GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(copied_mesh, nullptr);
  // The copy needs a component of its own, or a change to the copy would also change the template.
  EXPECT_NE(copied_mesh, &mesh);
  EXPECT_EQ(copied_mesh->blend_shape_count(), 2);
  EXPECT_EQ(copied_mesh->GetBlendShapeWeight(1), 75.0f);
  // Compares addresses: the copy points at the same materials and does not duplicate them.
  EXPECT_EQ(copied_mesh->shared_materials(),
            (std::vector<const Material*>{&skin, nullptr, &cloth}));

  const auto* copied_outline = copy.GetComponent<Outline>();
  ASSERT_NE(copied_outline, nullptr);
  EXPECT_EQ(copied_outline->color, outline.color);
  EXPECT_EQ(copied_outline->width, 4.0f);
  EXPECT_FALSE(copied_outline->enabled());
}

}  // namespace
