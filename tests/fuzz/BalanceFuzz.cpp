// A balance table as `simulate --compare` reads it, and the report it draws of it.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/BalanceReport.h"
#include "app/BalanceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::Scratch() / "balance.csv";
  fuzz::WriteFile(file, fuzz::Bytes(data, size));
  const auto rows = app::ReadBalanceCsv(file);
  if (!rows) return 0;
  const app::ReportRun run{"run", rows.value()};
  (void)app::ReportHtml({"fuzz", {}, {run}});
  (void)app::ReportHtml({"fuzz", {}, {run, run}});
  return 0;
}
