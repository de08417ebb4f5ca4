/*
 * Writes balance rows as CSV and reads such a file back, stopping at the first line that does not
 * fit. The order of the columns is held in kHeader, in kColumns and in the format of BalanceCsv,
 * and the three must change together. On reading, ReadRow splits a line and hands each field to
 * ReadField; both return an empty string for success or else what they expected, and
 * ReadBalanceCsv adds the file and line to it.
 */
#include "app/BalanceTable.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>

#include "app/ParseNumber.h"

namespace app {
namespace {

using platform::core::Error;
using platform::core::Result;

constexpr const char* kHeader =
    "level,games,tries,first_try_win_rate,battle_seconds,earnings,money_on_leaving,"
    "price_on_leaving";

// Stands for no upper limit: every finite number passes it, and ReadField leaves the limit out of
// its message when it sees it.
constexpr double kAny = std::numeric_limits<double>::max();

// One column of the file: a whole number or a real one, from 0 up to `most`.
struct Column {
  const char* name;
  // Exactly one of the two member pointers is set in each column. ReadField chooses the parser by
  // this one and uses the other without a check when this is null.
  int BalanceRow::*whole;
  double BalanceRow::*real;
  double most;
};
constexpr Column kColumns[] = {
    {"level", &BalanceRow::level, nullptr, 999},
    {"games", &BalanceRow::games, nullptr, 100'000},
    {"tries", nullptr, &BalanceRow::tries, kAny},
    {"first_try_win_rate", nullptr, &BalanceRow::first_try, 1},
    {"battle_seconds", nullptr, &BalanceRow::battle, kAny},
    {"earnings", nullptr, &BalanceRow::earnings, kAny},
    {"money_on_leaving", nullptr, &BalanceRow::money, kAny},
    {"price_on_leaving", nullptr, &BalanceRow::price, kAny},
};
constexpr std::size_t kColumnCount = std::size(kColumns);

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    // For the last field comma is npos, and the huge length is cut at the end of the line. A
    // trailing comma yields one more, empty field, and an empty line yields a single empty one, so
    // both fail the field count in ReadRow.
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// What the field should have been, or empty when it reads.
std::string ReadField(const Column& column, std::string_view text, BalanceRow& row) {
  // Made before parsing because every failure below returns it, for example "games as a whole
  // number from 0 to 100000". The cast to int keeps the limit from being printed with decimals.
  const std::string wanted =
      std::string(column.name) + " as a " + (column.whole ? "whole number" : "number") + " from 0" +
      (column.most == kAny ? "" : " to " + std::to_string(static_cast<int>(column.most)));
  double value = 0;
  if (column.whole) {
    int whole = 0;
    if (!ParseNumber(text, whole)) return wanted;
    value = whole;
    row.*column.whole = whole;
  } else {
    if (!ParseNumber(text, value) || !std::isfinite(value)) return wanted;
    row.*column.real = value;
  }
  // One range check serves both kinds of column. The row has been written to by now, so after a
  // failure its contents must not be used.
  return value >= 0 && value <= column.most ? "" : wanted;
}

// The row of one line, or what was expected of it.
std::string ReadRow(std::string_view line, BalanceRow& row) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != kColumnCount) {
    return "expected " + std::to_string(kColumnCount) + " fields, got " +
           std::to_string(fields.size());
  }
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    const std::string wanted = ReadField(kColumns[i], fields[i], row);
    if (!wanted.empty()) {
      return "expected " + wanted + " in field " + std::to_string(i + 1) + ", got '" +
             std::string(fields[i]) + "'";
    }
  }
  return {};
}

}  // namespace

std::string BalanceCsv(const std::vector<BalanceRow>& rows) {
  std::string text = std::string(kHeader) + "\n";
  char line[256];
  for (const BalanceRow& r : rows) {
    // Rounds on the way out: a win rate of one third is stored as 0.333 and money as whole coins,
    // so a table read back is close to the one written, not equal to it.
    std::snprintf(line, sizeof line, "%d,%d,%.3f,%.3f,%.2f,%.0f,%.0f,%.0f\n", r.level, r.games,
                  r.tries, r.first_try, r.battle, r.earnings, r.money, r.price);
    text += line;
  }
  return text;
}

Result<std::vector<BalanceRow>> ReadBalanceCsv(const std::filesystem::path& file) {
  std::error_code ignored;
  // Asked first because on Linux a stream can open a folder and fail only when read. With the
  // error code the call does not throw, and a path that cannot be examined goes on to the open
  // below.
  if (std::filesystem::is_directory(file, ignored)) {
    return Error{"expected a file, got a folder", file.string()};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot open it", file.string()};
  const auto at = [&](int line) { return file.string() + " line " + std::to_string(line); };
  std::vector<BalanceRow> rows;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // saved by a spreadsheet
    if (number == 1) {
      if (line != kHeader)
        return Error{"expected the header '" + std::string(kHeader) + "'", at(1)};
      continue;
    }
    BalanceRow row;
    if (const std::string wanted = ReadRow(line, row); !wanted.empty()) {
      return Error{wanted, at(number)};
    }
    // Equal levels are refused as well as falling ones: after level 3, both 3 and 2 fail. Gaps are
    // allowed.
    if (!rows.empty() && row.level <= rows.back().level) {
      return Error{"expected a level above " + std::to_string(rows.back().level) + ", got " +
                       std::to_string(row.level),
                   at(number)};
    }
    rows.push_back(row);
  }
  // getline ends the loop alike at the end of the file and on a read error, so without this check
  // a table cut short by an error would pass as complete.
  if (in.bad()) return Error{"cannot read it", file.string()};
  if (number == 0) return Error{"expected the header '" + std::string(kHeader) + "'", at(1)};
  if (rows.empty()) return Error{"expected a row of one level", at(number + 1)};
  return rows;
}

}  // namespace app
