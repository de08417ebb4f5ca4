#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace app {

// One level of a simulation, as balance.csv holds it: means over the games that reached it.
struct BalanceRow {
  int level = 0, games = 0;
  double tries = 0;
  double first_try = 0;  // share of games won at the first try, 0 to 1
  double battle = 0;     // seconds per battle
  double earnings = 0;   // the win's pay-out
  double money = 0;      // on leaving the level
  double price = 0;      // of the next fighter, on leaving
};

// balance.csv: its header line, then one line per row.
std::string BalanceCsv(const std::vector<BalanceRow>& rows);

// Reads a file BalanceCsv wrote: the header, then at least one row, levels rising. Fails with
// "<file> line N: expected ..." at the first line that is not so.
platform::core::Result<std::vector<BalanceRow>> ReadBalanceCsv(const std::filesystem::path& file);

}  // namespace app
