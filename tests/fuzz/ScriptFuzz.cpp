// Lines of the automation interface through the command table, on a small live game built
// afresh for each input so that a finding replays on its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/ScriptRunner.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace {

constexpr long long kFrameBudget = 3000;  // per input: a long battle, not a long afternoon
constexpr long long kMostFramesPerLine = 600;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A line that asks for more frames than the budget is skipped: it is slow, not wrong.
bool AsksForTooManyFrames(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty() || (words[0] != "frames" && words[0] != "until")) return false;
  if (words[0] == "until" && words.size() < 3) return true;  // the default wait is long
  const std::string& count = words.back();
  return count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos ||
         std::stoll(count) > kMostFramesPerLine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto content = scene::LoadContent(MB_TINY_CONTENT_DIR);
  if (!content) std::abort();  // a broken checkout, not a finding
  platform::core::Random::Seed(1);
  platform::prefs::MemoryPrefStore store;
  scene::GameSession session(std::move(content).value(), store);
  std::FILE* out = std::fopen("/dev/null", "w");
  {
    app::ScriptRunner runner(session, 1.0f / 60, out);
    const long long start = platform::core::Time::frame_count();
    for (const std::string& line : fuzz::Lines(fuzz::Bytes(data, size))) {
      if (platform::core::Time::frame_count() - start > kFrameBudget) break;
      if (AsksForTooManyFrames(line)) continue;
      (void)runner.Execute(line);
    }
  }
  std::fclose(out);
  return 0;
}
