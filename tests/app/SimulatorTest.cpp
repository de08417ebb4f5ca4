/*
 * Runs the simulate command in process through app::RunSimulate and judges it by its exit code,
 * the text on both streams and the files it leaves. Run puts the tiny content in front of a test's
 * options and passes them to RunArgs, which captures the streams into out_ and err_; the
 * comparison tests call RunArgs directly, as their command line carries no --assets. Googletest
 * builds a new fixture for each test, so dir_ and the captured text are not shared between tests.
 * The full-disk test bypasses the capture and reads the code and error text that RunOnAFillingDisk
 * returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Simulator.h"
#include "scene/ContentFingerprint.h"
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
    return RunArgs(args);
  }
  // Overwrites out_ and err_, so a loop has to check them before its next run. An exception from
  // the command is passed on to the test after the capture has ended.
  int RunArgs(const std::vector<std::string>& args) {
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
  // Ends both captures and keeps their text. It must run once per RunArgs call, on either way out,
  // because googletest allows one capture per stream at a time and the next call would abort.
  void Release() {
    err_ = testing::internal::GetCapturedStderr();
    out_ = testing::internal::GetCapturedStdout();
  }

  test_support::TempDir dir_{"mb_simulate"};
  std::string out_, err_;
};

TEST_F(Simulate, RejectsOptionsOutOfBoundsWithOneLineBeforeTheRun) {
  // Bounds are tried just outside and far outside: 0-1000 is one level too many, while
  // 0-2147483647 spans 2147483648 levels, one more than a 32-bit int can count. The last three
  // rows cover a missing, an unknown and an unfinished option.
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
    // Comparing the whole text, not searching in it, also proves that nothing but this one line
    // was printed.
    EXPECT_EQ(err_, "merge_battle: " + message + "\n");
    EXPECT_EQ(out_, "") << "nothing ran";
  }
}

// The folder is made and checked before the run: neither a device behind a link nor a pipe is
// an output file.
TEST_F(Simulate, AnOutputThatCannotBeWrittenExitsTwoWithOneLineBeforeTheRun) {
  { std::ofstream(dir_ / "file") << "not a folder"; }
  // The parent of the wanted folder is a regular file, so creating the folder fails whatever the
  // user's permissions are.
  EXPECT_EQ(Run({"--levels", "0-1", "--runs", "1", "--out", (dir_ / "file" / "sim").string()}), 2);
  EXPECT_EQ(err_, "merge_battle: cannot make the output folder '" +
                      (dir_ / "file" / "sim").string() + "': Not a directory\n");
  EXPECT_EQ(out_, "") << "the check comes before the run";

  // Two folders, so that each run meets one unusable target and the message can name just that
  // one.
  const fs::path device = dir_ / "device";
  const fs::path pipe = dir_ / "pipe";
  fs::create_directories(device);
  fs::create_directories(pipe);
  // Opening this link for writing would succeed and the chart would vanish, so an open that works
  // proves nothing; the kind of file behind the link has to be looked at.
  fs::create_symlink("/dev/null", device / "balance.svg");
  // Opening a pipe for writing blocks until a reader comes, so a command that opened it before
  // checking would hang this test instead of failing it.
  ASSERT_EQ(mkfifo((pipe / "balance.csv").c_str(), 0600), 0);
  for (const fs::path& file : {device / "balance.svg", pipe / "balance.csv"}) {
    EXPECT_EQ(Run({"--levels", "0-1", "--runs", "1", "--out", file.parent_path().string()}), 2);
    EXPECT_EQ(err_, "merge_battle: cannot write '" + file.string() + "': not a regular file\n");
    EXPECT_EQ(out_, "") << "the check comes before the run";
  }
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& needle) {
  int count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// A file that cannot be opened reads as an empty string, so comparing the result with a non-empty
// text also catches a missing file.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A disk that fills while the files are written leaves the last good files in place, whole, and
// nothing beside them.
TEST_F(Simulate, ADiskThatFillsKeepsTheLastGoodFiles) {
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
  // An unlimited run comes first, to learn the real file sizes from which the limits below are
  // derived.
  ASSERT_EQ(test_support::RunOnAFillingDisk(RLIM_INFINITY, simulate).code, 0);
  const std::size_t csv_size = fs::file_size(dir_ / "balance.csv");
  const std::size_t svg_size = fs::file_size(dir_ / "balance.svg");
  // The limits work only if the sizes rise from table to chart to report. With sizes of 300, 5000
  // and 9000 bytes, say, a limit of 301 passes the table and stops the chart, and 5001 passes the
  // chart and stops the report.
  ASSERT_LT(csv_size + 1, svg_size) << "the limit lets the table through";
  ASSERT_LT(svg_size + 1, fs::file_size(dir_ / "report.html")) << "and then the chart";
  // Short texts that the command would not produce itself, so a file that was replaced or cut off
  // shows up in the comparison.
  const std::string csv = "the last good table\n";
  const std::string svg = "<svg>the last good chart</svg>\n";
  const std::string html = "<p>the last good report</p>\n";
  std::ofstream(dir_ / "balance.csv") << csv;
  std::ofstream(dir_ / "balance.svg") << svg;
  std::ofstream(dir_ / "report.html") << html;

  const std::pair<std::size_t, const char*> limits[] = {
      {16, "balance.csv"}, {csv_size + 1, "balance.svg"}, {svg_size + 1, "report.html"}};
  for (const auto& [limit, name] : limits) {
    const auto [code, err] = test_support::RunOnAFillingDisk(limit, simulate);
    EXPECT_EQ(code, 2) << limit;
    const std::string failed = (dir_ / name).string();
    EXPECT_EQ(err, "merge_battle: cannot write '" + failed + "': File too large\n") << limit;
    // The three files are compared at every limit, including those that fitted. At csv_size + 1
    // the new table can be written in full, yet the old one must still be there, so no file may be
    // replaced before the last one is written.
    EXPECT_EQ(ReadText(dir_ / "balance.csv"), csv) << limit;
    EXPECT_EQ(ReadText(dir_ / "balance.svg"), svg) << limit;
    EXPECT_EQ(ReadText(dir_ / "report.html"), html) << limit;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 3)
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
  // One header line and 998 rows. As the range starts at level 1, lines[n] is the row of level n.
  ASSERT_EQ(lines.size(), 999u);
  // A find from the back that may start no later than 0 is a prefix test; the comma after the
  // count keeps 2 from matching 20.
  EXPECT_EQ(lines[1].rfind("1,2,", 0), 0u) << "both games reach the second layout";
  EXPECT_EQ(lines[3].rfind("3,0,", 0), 0u);
  EXPECT_EQ(lines.back().rfind("998,0,", 0), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "balance.svg"));
}

TEST_F(Simulate, WritesAReportWithTheRunsSettingsBesideTheTable) {
  ASSERT_EQ(Run({"--levels", "0-2", "--runs", "2", "--seed", "7", "--out", dir_.path().string()}),
            0)
      << err_;
  EXPECT_NE(out_.find("and " + (dir_ / "report.html").string()), std::string::npos) << out_;
  const std::string html = ReadText(dir_ / "report.html");
  // Computed from the same folder the run reads, so a change to the tiny content does not break
  // this test.
  const std::string fingerprint =
      scene::ContentFingerprint(std::string(MB_TEST_DATA_DIR) + "/tiny").value();
  for (const std::string& setting :
       {std::string("<th>seed</th><td>7</td>"),
        std::string("<th>runs</th><td>2 (one game each, seeds 7 to 8)</td>"),
        std::string("<th>levels</th><td>0-2</td>"),
        "<th>content fingerprint</th><td>" + fingerprint + "</td>"}) {
    EXPECT_NE(html.find(setting), std::string::npos) << setting;
  }
  // Counting starts at the table body to leave out the heading row. Without a body, substr throws
  // on npos and the test fails.
  EXPECT_EQ(Count(html.substr(html.find("<tbody>")), "<tr"), 3) << "a row per level";
}

// Two tables, A before and B after: level 1's win rate moved beyond its 200 games, level 0's
// did not, and level 2 is in B only.
TEST_F(Simulate, CompareMarksTheLevelsWhoseWinRateMoved) {
  const std::string header =
      "level,games,tries,first_try_win_rate,battle_seconds,earnings,money_on_leaving,"
      "price_on_leaving\n";
  // Level 1 goes from 0.630 to 0.780, a difference of 0.15 over a standard error of about 0.045,
  // hence the z of 3.3 below. Level 0 moves by 0.01 over about 0.007, a z near 1.4, and must stay
  // unmarked.
  std::ofstream(dir_ / "a.csv") << header << "0,200,2.000,0.000,12.84,2000,2057,160\n"
                                << "1,200,1.055,0.630,16.84,11236,11441,1684\n";
  std::ofstream(dir_ / "b.csv") << header << "0,200,2.000,0.010,12.84,2000,2057,160\n"
                                << "1,200,1.055,0.780,16.84,11236,11441,1684\n"
                                << "2,190,1.100,0.900,18.00,39963,42071,7666\n";
  const fs::path out = dir_ / "compared";
  ASSERT_EQ(RunArgs({"simulate", "--compare", (dir_ / "a.csv").string(), (dir_ / "b.csv").string(),
                     "--out", out.string()}),
            0)
      << err_;
  EXPECT_EQ(err_, "");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1)
      << "the report alone: the tables are the user's";
  const std::string html = ReadText(out / "report.html");
  EXPECT_NE(html.find("<tr class=\"moved\"><td>1</td><td>200 \u2192 200</td><td>63.0 % \u2192 "
                      "78.0 %</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<td>up (z = 3.3)</td>"), std::string::npos);
  // Exactly one marked row, so neither level 0 nor level 2, which has no rate in A to compare
  // with, is marked.
  EXPECT_EQ(Count(html, "class=\"moved\""), 1);
  EXPECT_EQ(Count(html, "class=\"mark\""), 1) << "shaded in the win rate's chart";
  // A level missing from A is shown with 0 games and a dash in place of its rate.
  EXPECT_NE(html.find("<td>2</td><td>0 \u2192 190</td><td>\u2013 \u2192 90.0 %</td>"),
            std::string::npos);
}

// A table that does not read stops the comparison with its file, line and what was expected,
// and the report already there stays as it was.
TEST_F(Simulate, CompareRefusesABadTableOrOptionAndWritesNothing) {
  const std::string good =
      "level,games,tries,first_try_win_rate,battle_seconds,earnings,money_on_leaving,"
      "price_on_leaving\n0,200,2.000,0.000,12.84,2000,2057,160\n";
  std::ofstream(dir_ / "good.csv") << good;
  std::ofstream(dir_ / "short.csv") << good << "1,200,1.055\n";
  std::ofstream(dir_ / "report.html") << "the last report";
  const std::string a = (dir_ / "good.csv").string(), bad = (dir_ / "short.csv").string();
  const std::string out = dir_.path().string();
  // The short table is tried in both positions, since either one has to stop the comparison.
  // --runs is valid for a simulation but refused here.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--compare", a, bad, "--out", out}, bad + " line 3: expected 8 fields, got 3"},
      {{"--compare", bad, a, "--out", out}, bad + " line 3: expected 8 fields, got 3"},
      {{"--compare", a, (dir_ / "none.csv").string(), "--out", out},
       (dir_ / "none.csv").string() + ": cannot open it"},
      {{"--compare", a}, "--compare needs two tables: before.csv after.csv"},
      {{"--compare", a, a, "--out"}, "option --out needs a value"},
      {{"--compare", a, a, "--runs", "2"}, "unknown option '--runs' for simulate --compare"},
  };
  for (const auto& [options, message] : cases) {
    std::vector<std::string> args = {"simulate"};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(RunArgs(args), 2) << message;
    EXPECT_EQ(err_, "merge_battle: " + message + "\n");
    EXPECT_EQ(out_, "");
    // Checked after each case, so a failure names the case that touched the report.
    EXPECT_EQ(ReadText(dir_ / "report.html"), "the last report") << message;
  }
}

}  // namespace
