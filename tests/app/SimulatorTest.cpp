#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Simulator.h"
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
      {{"--levels", "0-1", "--bogus"}, "unknown option '--bogus' for simulate"},
      {{"--levels", "0-1", "--runs"}, "option --runs needs a value"},
  };
  for (const auto& [options, message] : cases) {
    EXPECT_EQ(Run(options), 2) << message;
    EXPECT_EQ(err_, "merge_battle: " + message + "\n");
    EXPECT_EQ(out_, "") << "nothing ran";
  }
}

// The folder is made and checked before the run, and "wrote" follows only a write that held.
TEST_F(Simulate, AnOutputThatCannotBeWrittenExitsTwoWithOneLine) {
  { std::ofstream(dir_ / "file") << "not a folder"; }
  const fs::path full = dir_ / "full";
  fs::create_directories(full);
  if (fs::exists("/dev/full")) fs::create_symlink("/dev/full", full / "balance.csv");

  EXPECT_EQ(Run({"--levels", "0-1", "--runs", "1", "--out", (dir_ / "file" / "sim").string()}), 2);
  EXPECT_EQ(err_, "merge_battle: cannot make the output folder '" +
                      (dir_ / "file" / "sim").string() + "': Not a directory\n");
  EXPECT_EQ(out_, "") << "the check comes before the run";

  // A device in a file's place is not replaced: refused before the run.
  if (!fs::exists(full / "balance.csv")) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(Run({"--levels", "0-1", "--runs", "1", "--out", full.string()}), 2);
  EXPECT_EQ(err_, "merge_battle: cannot write '" + (full / "balance.csv").string() +
                      "': Not a regular file\n");
  EXPECT_EQ(out_, "") << "the check comes before the run";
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
