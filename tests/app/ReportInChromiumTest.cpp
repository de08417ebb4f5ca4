#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Simulator.h"
#include "platform/render/RgbaImage.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Debian's chromium, as the browser tests find it: $CHROMIUM, else on PATH; empty without one.
std::string FindChromium() {
  if (const char* named = std::getenv("CHROMIUM"); named && *named) return named;
  std::string path;
  if (FILE* found = ::popen("command -v chromium 2>/dev/null", "r")) {
    char line[512];
    if (std::fgets(line, sizeof line, found)) path = line;
    ::pclose(found);
  }
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Pixels {
  long long inked = 0;                      // visibly darker than the page
  long long left_line = 0, right_line = 0;  // of the run's colour, in either column of charts
};

Pixels Look(const platform::render::RgbaImage& image) {
  Pixels seen;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(y * image.width + x) * 4];
      if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++seen.inked;
      // The single run's blue, #2563eb, give or take the edges' smoothing.
      if (std::abs(p[0] - 37) < 30 && std::abs(p[1] - 99) < 30 && std::abs(p[2] - 235) < 30) {
        ++(x < image.width / 2 ? seen.left_line : seen.right_line);
      }
    }
  }
  return seen;
}

// The report as Chromium draws it: a page, not a blank, with the charts' lines in both columns.
// The screenshot stays in the build's tests/app as report_in_chromium.png for a person to look at.
TEST(ReportInChromium, DrawsItsChartsInBothColumns) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH and no CHROMIUM named";
  test_support::TempDir dir("mb_report_shot");
  testing::internal::CaptureStdout();
  const int simulated =
      app::RunSimulate({"simulate", "--assets", std::string(MB_TEST_DATA_DIR) + "/tiny", "--levels",
                        "0-3", "--runs", "2", "--out", dir.path().string()});
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(simulated, 0);

  const fs::path shot = dir / "report.png";
  const std::string command =
      Quoted(chromium) + " --headless --disable-gpu --hide-scrollbars --window-size=1240,1800" +
      (::geteuid() == 0 ? " --no-sandbox" : "") +  // Chromium refuses its sandbox to root
      " --user-data-dir=" + Quoted((dir / "profile").string()) +
      " --screenshot=" + Quoted(shot.string()) + " " +
      Quoted("file://" + (dir / "report.html").string()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto image = platform::render::ReadPng(shot.string());
  ASSERT_TRUE(image) << image.error().Text();
  std::error_code ignored;
  fs::copy_file(shot, fs::path(MB_TEST_OUTPUT_DIR) / "report_in_chromium.png",
                fs::copy_options::overwrite_existing, ignored);

  EXPECT_EQ(image->width, 1240);
  const Pixels seen = Look(image.value());
  const double all = static_cast<double>(image->width) * image->height;
  EXPECT_GT(static_cast<double>(seen.inked) / all, 0.005) << "a blank page";
  EXPECT_GT(seen.left_line, 1000) << "no line drawn in the left column of charts";
  EXPECT_GT(seen.right_line, 1000) << "no line drawn in the right column of charts";
}

}  // namespace
