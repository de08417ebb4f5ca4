/*
 * Checks the parts of rendering that can be judged as plain data: which components a scene's draw
 * list holds, how the triangles of the built-in shapes are wound, and how RGBA pictures are
 * written, read back and compared. Each test builds its own scene, meshes, pictures or temporary
 * folder, so none depends on another having run. The file tests work on a real disk folder and
 * look at what remains there after a refusal as well as at the returned result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <glm/geometric.hpp>

#include "platform/core/Scene.h"
#include "platform/render/DrawList.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RgbaImage.h"
#include "support/TempDir.h"

namespace platform::render {
namespace {

TEST(DrawList, HoldsTheEnabledShapesAndNoneOfAnUndrawnScene) {
  core::Scene scene;
  // Asking through Service brings the list into being; FindService, used at the end, only looks
  // for one.
  auto& list = scene.Service<DrawList>();
  auto& a = scene.CreateObject("A").AddComponent<MeshRenderer>();
  auto& b = scene.CreateObject("B").AddComponent<MeshRenderer>();
  scene.CreateObject("C").AddComponent<BlobShadow>();
  scene.Begin();
  EXPECT_EQ(list.meshes().size(), 2u);
  EXPECT_EQ(list.shadows().size(), 1u);
  // A copy of a listed shape is listed on its own, and the original keeps its place.
  auto& copy = scene.Instantiate(a);
  EXPECT_EQ(list.meshes().size(), 3u);
  a.game_object().SetActive(false);
  // Three were listed and only a's object went inactive, so b and the copy remain. The searches
  // below don't depend on their order.
  ASSERT_EQ(list.meshes().size(), 2u);
  EXPECT_NE(std::find(list.meshes().begin(), list.meshes().end(), &copy), list.meshes().end());
  EXPECT_NE(std::find(list.meshes().begin(), list.meshes().end(), &b), list.meshes().end());
  b.set_enabled(false);
  copy.set_enabled(false);
  EXPECT_TRUE(list.meshes().empty());
  // Only a comes back, because b and the copy were disabled themselves: the count goes from 0 to
  // 1.
  a.game_object().SetActive(true);
  EXPECT_EQ(list.meshes().size(), 1u);

  // Nothing asks this scene for a list, so Begin has to work without one and must not create it.
  core::Scene headless;
  headless.CreateObject("A").AddComponent<MeshRenderer>();
  headless.Begin();
  EXPECT_EQ(headless.FindService<DrawList>(), nullptr);
}

TEST(PrimitiveMesh, EveryShapeFacesOutwardsWithUnitNormals) {
  for (const Primitive primitive : {Primitive::kBox, Primitive::kSphere, Primitive::kCapsule,
                                    Primitive::kDisc, Primitive::kQuad}) {
    const MeshData mesh = BuildPrimitive(primitive);
    ASSERT_FALSE(mesh.indices.empty());
    // The loop reads i + 1 and i + 2, so a partial triangle has to stop the test here.
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      // at() throws on an index past the vertices, so a bad index fails the test instead of
      // reading stray memory.
      const MeshVertex& p0 = mesh.vertices.at(mesh.indices[i]);
      const MeshVertex& p1 = mesh.vertices.at(mesh.indices[i + 1]);
      const MeshVertex& p2 = mesh.vertices.at(mesh.indices[i + 2]);
      const glm::vec3 face = glm::cross(p1.position - p0.position, p2.position - p0.position);
      // A triangle with almost no area has no dependable direction, so the sign of its dot product
      // would mean nothing.
      if (glm::length(face) < 1e-7f) continue;  // the poles' slivers
      // Counter-clockwise from outside: the face turns the way its corners' normals do.
      EXPECT_GT(glm::dot(face, p0.normal + p1.normal + p2.normal), 0)
          << static_cast<int>(primitive) << " triangle " << i / 3;
    }
    for (const MeshVertex& vertex : mesh.vertices) {
      EXPECT_NEAR(glm::length(vertex.normal), 1, 1e-4f);
      // Shapes are one unit wide, from -0.5 to 0.5; the capsule alone may reach from -1 to 1 in
      // height.
      EXPECT_LE(std::abs(vertex.position.x), 0.5f + 1e-5f);
      EXPECT_LE(std::abs(vertex.position.y),
                primitive == Primitive::kCapsule ? 1.0f + 1e-5f : 0.5f + 1e-5f);
    }
  }
}

// Gives all four channels of every pixel the same value, alpha included: 3 by 2 makes 24 bytes.
RgbaImage Filled(int width, int height, std::uint8_t value) {
  return {width, height,
          std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, value)};
}

TEST(RgbaImage, AKeptFileIsNeverWrittenOverAndAReplacedOneIs) {
  test_support::TempDir dir("render");
  const std::string path = (dir.path() / "a.png").string();
  ASSERT_TRUE(WritePng(path, Filled(3, 2, 10), Existing::kKeep));
  EXPECT_FALSE(WritePng(path, Filled(3, 2, 200), Existing::kKeep));
  // Still 10, not 200: the refused write left the first picture intact.
  EXPECT_EQ(ReadPng(path)->pixels[0], 10);
  ASSERT_TRUE(WritePng(path, Filled(3, 2, 200)));
  const auto read = ReadPng(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 3);
  EXPECT_EQ(read->height, 2);
  EXPECT_EQ(read->pixels[0], 200);
  EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
  // A folder that is not there: one line naming the file, nothing left behind.
  const auto failed = WritePng((dir.path() / "no" / "b.png").string(), Filled(1, 1, 0));
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().Text().find("b.png"), std::string::npos);
  EXPECT_FALSE(ReadPng((dir.path() / "missing.png").string()));
}

// Only a regular file is replaced, and the picture written beside it must be one too: a folder,
// a pipe (which would hold the write until read) or a device stays what it is.
TEST(RgbaImage, ReplacesNothingButARegularFile) {
  test_support::TempDir dir("render_kinds");
  const std::filesystem::path folder = dir.path() / "shots";
  std::filesystem::create_directory(folder);
  const std::filesystem::path pipe = dir.path() / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A folder occupies the name the picture is first written under, so this case fails although
  // c.png itself is free.
  std::filesystem::create_directory(dir.path() / "c.png.partial");
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {folder, "cannot write '" + folder.string() + "': Is a directory"},
      {pipe, "cannot write '" + pipe.string() + "': not a regular file"},
      {dir.path() / "c.png",
       "cannot write '" + (dir.path() / "c.png.partial").string() + "': Is a directory"},
  };
  for (const auto& [path, message] : cases) {
    const core::Status written = WritePng(path.string(), Filled(1, 1, 0));
    ASSERT_FALSE(written) << path;
    EXPECT_EQ(written.error().Text(), message);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.png"));
}

TEST(RgbaImage, ComparisonCountsPixelsOffByMoreThanTheTolerance) {
  // 64 bytes, four to a pixel: byte 5 belongs to pixel 1 and byte 63 to pixel 15.
  const RgbaImage golden = Filled(4, 4, 100);
  RgbaImage actual = golden;
  actual.pixels[0] = 120;  // within
  actual.pixels[5] = 140;  // beyond, pixel 1
  actual.pixels[63] = 0;   // beyond, the last pixel's alpha
  const ImageDifference difference = CompareImages(golden, actual, 30);
  EXPECT_EQ(difference.differing, 2);
  EXPECT_DOUBLE_EQ(difference.share, 2.0 / 16);
  // The alpha byte went from 100 to 0, so alpha counts like the colours.
  EXPECT_EQ(difference.largest, 100);
  EXPECT_EQ(difference.picture.pixels[4], 255);  // marked red
  // A pixel within tolerance shows the actual picture at a quarter brightness: 30, where the
  // golden one would give 25.
  EXPECT_EQ(difference.picture.pixels[0], 120 / 4);
}

}  // namespace
}  // namespace platform::render
