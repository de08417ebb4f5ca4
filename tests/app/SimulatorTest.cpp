#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Simulator.h"
#include "support/FillingDisk.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// One simulate command on the tiny content, its exit code and both output streams.
class Simulate : public testing::Test {
 protected:
  int Run(std::vector<std::string> options) {
    std::vector<std::string> args = {"simulate", "--assets",
                                     std::string(MB_TEST_DATA_DIR) + "/tiny"};
    args.insert(args.end(), options.begin(), options.end());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = -1;
    try {
      code = app::RunSimulate(args);
    } catch (...) {
      Release();  // so the test's report is not captured with the rest
      throw;
    }
    Release();
    return code;
  }
  void Release() {
    err_ = testing::internal::GetCapturedStderr();
    out_ = testing::internal::GetCapturedStdout();
  }

  test_support::TempDir dir_{"mb_simulate"};
  std::string out_, err_;
};

TEST_F(Simulate, RejectsOptionsOutOfBoundsWithOneLineBeforeTheRun) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--levels", "0-2147483647"},
       "--levels expects A-B with 0 <= A <= B <= 999, got '0-2147483647'"},
      {{"--levels", "0-1000"}, "--levels expects A-B with 0 <= A <= B <= 999, got '0-1000'"},
      {{"--levels", "2-1"}, "--levels expects A-B with 0 <= A <= B <= 999, got '2-1'"},
      {{"--levels", "0-1", "--runs", "2000000000"},
       "--runs expects a number from 1 to 100000, got '2000000000'"},
      {{"--levels", "0-1", "--runs", "0"}, "--runs expects a number from 1 to 100000, got '0'"},
      {{"--levels", "0-1", "--runs", "1", "--jobs", "1000"},
       "--jobs expects a number from 1 to 256, got '1000'"},
      {{"--levels", "0-1", "--runs", "1", "--jobs", "0"},
       "--jobs expects a number from 1 to 256, got '0'"},
      {{"--levels", "0-1", "--runs", "1", "--max-tries", "1001"},
       "--max-tries expects a number from 1 to 1000, got '1001'"},
      {{"--levels", "0-1", "--runs", "1", "--out", ""}, "--out expects a folder, got an empty one"},
      {{"--runs", "1"}, "simulate needs --levels A-B (0 <= A <= B <= 999)"},
  };
  for (const auto& [options, message] : cases) {
    EXPECT_EQ(Run(options), 2) << message;
    EXPECT_EQ(err_, "merge_battle: " + message + "\n");
    EXPECT_EQ(out_, "") << "nothing ran";
  }
}

// The folder is made and checked before the run: neither a device behind a link nor a pipe is
// an output file.
TEST_F(Simulate, AnOutputThatCannotBeWrittenExitsTwoWithOneLineBeforeTheRun) {
  { std::ofstream(dir_ / "file") << "not a folder"; }
  EXPECT_EQ(Run({"--levels", "0-1", "--runs", "1", "--out", (dir_ / "file" / "sim").string()}), 2);
  EXPECT_EQ(err_, "merge_battle: cannot make the output folder '" +
                      (dir_ / "file" / "sim").string() + "': Not a directory\n");
  EXPECT_EQ(out_, "") << "the check comes before the run";

  const fs::path device = dir_ / "device";
  const fs::path pipe = dir_ / "pipe";
  fs::create_directories(device);
  fs::create_directories(pipe);
  fs::create_symlink("/dev/null", device / "balance.svg");
  ASSERT_EQ(mkfifo((pipe / "balance.csv").c_str(), 0600), 0);
  for (const fs::path& file : {device / "balance.svg", pipe / "balance.csv"}) {
    EXPECT_EQ(Run({"--levels", "0-1", "--runs", "1", "--out", file.parent_path().string()}), 2);
    EXPECT_EQ(err_, "merge_battle: cannot write '" + file.string() + "': not a regular file\n");
    EXPECT_EQ(out_, "") << "the check comes before the run";
  }
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A disk that fills while the files are written leaves the last good pair in place, whole, and
// nothing beside it.
TEST_F(Simulate, ADiskThatFillsKeepsTheLastGoodPair) {
  const std::vector<std::string> args = {"simulate",
                                         "--assets",
                                         std::string(MB_TEST_DATA_DIR) + "/tiny",
                                         "--levels",
                                         "0-1",
                                         "--runs",
                                         "1",
                                         "--jobs",
                                         "1",
                                         "--out",
                                         dir_.path().string()};
  const auto simulate = [&] { return app::RunSimulate(args); };
  ASSERT_EQ(test_support::RunOnAFillingDisk(RLIM_INFINITY, simulate).code, 0);
  const std::size_t csv_size = fs::file_size(dir_ / "balance.csv");
  ASSERT_LT(csv_size + 1, fs::file_size(dir_ / "balance.svg"))
      << "the limit lets the table through";
  const std::string csv = "the last good table\n";
  const std::string svg = "<svg>the last good chart</svg>\n";
  std::ofstream(dir_ / "balance.csv") << csv;
  std::ofstream(dir_ / "balance.svg") << svg;

  for (const std::size_t limit : {std::size_t{16}, csv_size + 1}) {
    const auto [code, err] = test_support::RunOnAFillingDisk(limit, simulate);
    EXPECT_EQ(code, 2) << limit;
    const std::string failed = (dir_ / (limit == 16 ? "balance.csv" : "balance.svg")).string();
    EXPECT_EQ(err, "merge_battle: cannot write '" + failed + "': File too large\n") << limit;
    EXPECT_EQ(ReadText(dir_ / "balance.csv"), csv) << limit;
    EXPECT_EQ(ReadText(dir_ / "balance.svg"), svg) << limit;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2)
        << "no partial file left";
  }
}

// Levels past the content's last layout are never reached: they are reported with no games.
TEST_F(Simulate, ReportsLevelsBeyondTheLastLayoutWithNoGames) {
  ASSERT_EQ(Run({"--levels", "1-998", "--runs", "2", "--jobs", "2", "--out", dir_.path().string()}),
            0)
      << err_;
  EXPECT_NE(out_.find("wrote " + (dir_ / "balance.csv").string()), std::string::npos);
  std::ifstream csv(dir_ / "balance.csv");
  std::vector<std::string> lines;
  for (std::string line; std::getline(csv, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 999u);
  EXPECT_EQ(lines[1].rfind("1,2,", 0), 0u) << "both games reach the second layout";
  EXPECT_EQ(lines[3].rfind("3,0,", 0), 0u);
  EXPECT_EQ(lines.back().rfind("998,0,", 0), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "balance.svg"));
}

}  // namespace
