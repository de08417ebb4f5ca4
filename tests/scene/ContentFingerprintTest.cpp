#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scene/ContentFingerprint.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTiny = fs::path(MB_TEST_DATA_DIR) / "tiny";

// A copy of the tiny content is the same content; one byte more in one file is not, and neither
// are the same bytes moved from the end of one file to the start of the next.
TEST(ContentFingerprint, FollowsTheBytesOfTheContentFilesNotTheirFolder) {
  test_support::TempDir dir("mb_fingerprint");
  const fs::path copy = dir / "copy";
  fs::copy(kTiny, copy);
  const auto tiny = scene::ContentFingerprint(kTiny);
  ASSERT_TRUE(tiny) << tiny.error().Text();
  EXPECT_EQ(tiny.value().size(), 16u);
  EXPECT_EQ(tiny.value().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(scene::ContentFingerprint(copy).value(), tiny.value());

  std::ofstream(copy / "levels.json", std::ios::app) << " ";
  EXPECT_NE(scene::ContentFingerprint(copy).value(), tiny.value());

  // "ab" + "c" against "a" + "bc" in two neighbouring files.
  const fs::path left = dir / "left", right = dir / "right";
  fs::copy(kTiny, left);
  fs::copy(kTiny, right);
  std::ofstream(left / "materials.json", std::ios::app) << " ";
  std::ofstream(right / "presets.json", std::ios::trunc)
      << " " << std::ifstream(kTiny / "presets.json").rdbuf();
  EXPECT_NE(scene::ContentFingerprint(left).value(), scene::ContentFingerprint(right).value());
}

TEST(ContentFingerprint, AMissingFileIsNamed) {
  test_support::TempDir dir("mb_fingerprint");
  const fs::path copy = dir / "copy";
  fs::copy(kTiny, copy);
  fs::remove(copy / "scene.json");
  const auto missing = scene::ContentFingerprint(copy);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), (copy / "scene.json").string() + ": it does not exist");
}

}  // namespace
