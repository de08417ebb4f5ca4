/*
 * Checks the CSV text that app::BalanceCsv makes from level rows, and app::ReadBalanceCsv, which
 * turns a file of such text back into rows or an error. Every case goes through a real file: the
 * fixture writes the text into its own temporary directory and hands the path to the reader,
 * because error texts begin with that path. One test compares a round trip byte for byte; the
 * other two compare complete error messages, so even a reworded message fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/BalanceTable.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader =
    "level,games,tries,first_try_win_rate,battle_seconds,earnings,money_on_leaving,"
    "price_on_leaving\n";

class BalanceTable : public testing::Test {
 protected:
  // Each call overwrites the same file. The unnamed stream is destroyed at the end of its
  // statement, so the text is flushed and closed before the path is returned, and binary mode
  // keeps "\n" and "\r\n" exactly as given.
  fs::path Write(const std::string& text) {
    const fs::path file = dir_ / "balance.csv";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  test_support::TempDir dir_{"mb_balance_table"};
};

// What simulate writes reads back to the same rows and, written again, the same bytes.
TEST_F(BalanceTable, ReadsBackWhatItWroteByteForByte) {
  // No value needs more decimals than the table prints (three for tries and win rate, two for
  // seconds), so 1.055 and 16.84 survive the trip unrounded. The last row shows that a level with
  // no games is still a valid row.
  const std::vector<app::BalanceRow> rows = {{0, 200, 2, 0, 12.84, 2000, 2057, 160},
                                             {1, 199, 1.055, 0.95, 16.84, 11236, 11441, 1684},
                                             {998, 0, 0, 0, 0, 0, 0, 0}};
  const std::string csv = app::BalanceCsv(rows);
  EXPECT_EQ(csv, std::string(kHeader) +
                     "0,200,2.000,0.000,12.84,2000,2057,160\n"
                     "1,199,1.055,0.950,16.84,11236,11441,1684\n"
                     "998,0,0.000,0.000,0.00,0,0,0\n");
  const auto read = app::ReadBalanceCsv(Write(csv));
  ASSERT_TRUE(read) << read.error().Text();
  ASSERT_EQ(read.value().size(), 3u);
  EXPECT_EQ(read.value()[1].games, 199);
  EXPECT_DOUBLE_EQ(read.value()[1].first_try, 0.95);
  EXPECT_EQ(app::BalanceCsv(read.value()), csv);

  // A spreadsheet that saved it with CRLF line ends.
  std::string crlf;
  for (const char c : csv) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(app::BalanceCsv(app::ReadBalanceCsv(Write(crlf)).value()), csv);
}

// Each refusal names the file, the line and what was expected there.
TEST_F(BalanceTable, RefusesTheFirstLineThatIsNotATableLine) {
  const std::string row = "0,200,2.000,0.000,12.84,2000,2057,160\n";
  const std::string header_wanted =
      "line 1: expected the header 'level,games,tries,first_try_win_rate,battle_seconds,"
      "earnings,money_on_leaving,price_on_leaving'";
  const std::pair<std::string, std::string> cases[] = {
      {"", header_wanted},
      {"level;games\n0;200\n", header_wanted},
      {kHeader, "line 2: expected a row of one level"},
      {std::string(kHeader) + "0,200,2.000\n", "line 2: expected 8 fields, got 3"},
      {std::string(kHeader) + row + "1,200,2.000,0.000,12.84,2000,2057,160,9\n",
       "line 3: expected 8 fields, got 9"},
      {std::string(kHeader) + "0,two hundred,2.000,0.000,12.84,2000,2057,160\n",
       "line 2: expected games as a whole number from 0 to 100000 in field 2, got 'two hundred'"},
      {std::string(kHeader) + "0,200,2.000,1.500,12.84,2000,2057,160\n",
       "line 2: expected first_try_win_rate as a number from 0 to 1 in field 4, got '1.500'"},
      {std::string(kHeader) + "0,200,2.000,0.000,nan,2000,2057,160\n",
       "line 2: expected battle_seconds as a number from 0 in field 5, got 'nan'"},
      {std::string(kHeader) + "-1,200,2.000,0.000,12.84,2000,2057,160\n",
       "line 2: expected level as a whole number from 0 to 999 in field 1, got '-1'"},
      {std::string(kHeader) + row + "\n", "line 3: expected 8 fields, got 1"},
      {std::string(kHeader) + row + row, "line 3: expected a level above 0, got 0"},
  };
  for (const auto& [text, message] : cases) {
    const fs::path file = Write(text);
    const auto read = app::ReadBalanceCsv(file);
    ASSERT_FALSE(read) << message;
    EXPECT_EQ(read.error().Text(), file.string() + " " + message);
  }
}

// These failures come before any line is read, so the path is followed by a colon and the reason
// instead of a line number.
TEST_F(BalanceTable, AFileThatCannotBeReadIsNamed) {
  const std::pair<fs::path, std::string> cases[] = {{dir_ / "missing.csv", "cannot open it"},
                                                    {dir_.path(), "expected a file, got a folder"}};
  for (const auto& [file, message] : cases) {
    const auto read = app::ReadBalanceCsv(file);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Text(), file.string() + ": " + message);
  }
}

}  // namespace
