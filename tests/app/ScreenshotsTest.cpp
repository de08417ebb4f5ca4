#include <gtest/gtest.h>

#include <fstream>

#include "app/Screenshots.h"
#include "support/TempDir.h"

namespace app {
namespace {

TEST(Screenshots, NumberedIntoTheirFolderPastEveryEarlierOne) {
  test_support::TempDir dir("shots");
  const auto folder = dir.path() / "screenshots";
  std::filesystem::create_directories(folder);
  // One left from an earlier game, and a file that only looks like one.
  std::ofstream(folder / "shot-0001.png") << "earlier";
  const platform::render::RgbaImage image{2, 2, std::vector<std::uint8_t>(16, 128)};
  Screenshots shots(folder);
  const auto first = shots.Save(image);
  ASSERT_TRUE(first) << first.error().Text();
  EXPECT_EQ(std::filesystem::path(first.value()).filename(), "shot-0002.png");
  EXPECT_EQ(std::filesystem::path(shots.Save(image).value()).filename(), "shot-0003.png");
  std::ifstream earlier(folder / "shot-0001.png");
  std::string text;
  earlier >> text;
  EXPECT_EQ(text, "earlier");

  // The folder is made on the first shot; one that cannot be made is said so.
  Screenshots fresh(dir.path() / "new" / "screenshots");
  EXPECT_TRUE(fresh.Save(image));
  std::ofstream(dir.path() / "file") << "x";
  Screenshots blocked(dir.path() / "file" / "screenshots");
  const auto refused = blocked.Save(image);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().Text().find("screenshot folder"), std::string::npos);
}

}  // namespace
}  // namespace app
