// A command line, one argument per line, through the game's option parser and the
// simulator's two.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/CompareRuns.h"
#include "app/RunOptions.h"
#include "app/Simulator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = fuzz::Lines(fuzz::Bytes(data, size));
  if (const auto parsed = app::ParseRunOptions(args); parsed && parsed.value().help) {
    (void)app::Usage();
  }
  args.insert(args.begin(), "simulate");
  (void)app::ParseSimulateOptions(args);
  (void)app::ParseCompareOptions(args);
  return 0;
}
