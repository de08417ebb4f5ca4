/*
 * Plays scripted games with ads, consent, analytics and attribution in them, and checks what the
 * `sdk` command prints, what is logged and which calls reach the two files. Nothing is built in a
 * SetUp: each test calls Start first, with the content and options it needs. Run then gives the
 * error text, empty when the script went through, and Sdk and Log read a command's output back as
 * JSON. The last test compares whole sequences, through helpers that allow other entries in
 * between but insist on the order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/core/Random.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/services/AdsSettings.h"
#include "platform/services/SdkSecret.h"
#include "scene/GameSession.h"
#include "support/JsonLine.h"
#include "support/LoadedContent.h"
#include "support/ScriptedGame.h"
#include "support/TempDir.h"

namespace {

using test_support::JsonLine;

const std::string kShipped = MB_ASSETS_DIR;
// Content without an ads block, used to show what remains when there is no ad manager.
const std::string kTiny = std::string(MB_TEST_DATA_DIR) + "/tiny";
// A text that could not turn up by chance, so a plain search of the output shows whether the key
// was printed.
constexpr const char* kDevKey = "dev-key-that-stays-secret";

// A new player's game, driven by script lines, on an ad network where consent applies.
class SdkScript : public testing::Test {
 protected:
  // Builds the game on the fixture's store. The ad settings always come from the test file and
  // replace any the caller put in the options; the other options pass through.
  void Start(const std::string& content, scene::SessionOptions options = {}) {
    auto settings =
        platform::sdk::LoadAdsSettings(std::string(MB_TEST_DATA_DIR) + "/ads_consent_applies.json");
    if (!settings) {  // a broken checkout, not a finding
      std::fprintf(stderr, "cannot load the test settings: %s\n", settings.error().Text().c_str());
      std::abort();
    }
    options.ads = settings.value();
    // Set before the game is built, so that draws made during construction repeat as well.
    platform::core::Random::Seed(1);
    ::setenv(platform::sdk::kAttributionDevKeyVariable, kDevKey, 1);
    // The key is in the environment only while the game is being built, so it has to be picked up
    // here. Removing it afterwards keeps it out of tests that run later in the same process.
    game_ = std::make_unique<test_support::ScriptedGame>(test_support::LoadedContent(content),
                                                         store_, options);
    ::unsetenv(platform::sdk::kAttributionDevKeyVariable);
  }
  std::string Run(const std::string& script) { return game_->Run(script); }
  std::string Printed(const std::string& command) { return game_->Printed(command); }
  JsonLine Sdk() { return JsonLine(Printed("sdk")); }
  // `log` prints the lines since it last ran, so each call returns only what is new. Keep the
  // result if it is needed twice.
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    // Each element is a bare JSON string, and the empty pointer addresses the whole value.
    for (const JsonLine& line : JsonLine(Printed("log")).Elements())
      lines.push_back(line.String(""));
    return lines;
  }
  // Asks whether a press would find an active button, without pressing it.
  bool Pressable(const char* name) { return game_->runner().IsPressable(name); }

  // Declared before game_, so the game that refers to it is destroyed first.
  platform::prefs::MemoryPrefStore store_;
  std::unique_ptr<test_support::ScriptedGame> game_;
};

// The key names of every object in `value`, nested, as "/ads/units/banner" lines; arrays by
// their first element; keys in alphabetical order.
void Shape(const JsonLine& value, const std::string& at, std::vector<std::string>& out) {
  // {"a": [{"b": 1}]} gives "/a" and "/a/0/b". Plain values and empty arrays add nothing beyond
  // their own key, so an object on one side and null on the other count as different shapes.
  if (value.IsArray() && value.Size() > 0) Shape(value.At("/0"), at + "/0", out);
  if (!value.IsObject()) return;
  std::vector<std::string> keys = value.Keys();
  // Sorted so that the docs may list the keys in another order than the game prints them.
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    out.push_back(at + "/" + key);
    Shape(value.At("/" + key), at + "/" + key, out);
  }
}

std::vector<std::string> Shape(const JsonLine& value) {
  std::vector<std::string> keys;
  Shape(value, "", keys);
  return keys;
}

// The JSON block that follows the automation docs' "`sdk` prints exactly these keys" line.
JsonLine DocumentedSdkLine() {
  std::ifstream readme(MB_DOCS_DIR "/automation.md");
  std::string line, block;
  // Two flags, as the page may hold other JSON blocks: the sentence sets the first, and only a
  // fence after it opens the block. If either is not found the result is a null JsonLine, which
  // the caller checks for.
  bool found = false, inside = false;
  while (std::getline(readme, line)) {
    if (line.starts_with("`sdk` prints exactly these keys")) found = true;
    if (found && line == "```json") {
      inside = true;
    } else if (inside && line == "```") {
      break;
    } else if (inside) {
      block += line + "\n";
    }
  }
  return block.empty() ? JsonLine() : JsonLine(block);
}

TEST_F(SdkScript, PrintsTheDocumentedKeysAndNeverTheDeveloperKey) {
  Start(kShipped);
  // The frames give the prompt and the first ads time to appear. While they are null their nested
  // keys are absent, and the shape could not match the example.
  ASSERT_EQ(Run("ads ready\nframes 70\n"), "");
  const std::string line = Printed("sdk");
  EXPECT_EQ(line.find(kDevKey), std::string::npos) << line;
  const JsonLine printed(line);
  const JsonLine documented = DocumentedSdkLine();
  ASSERT_FALSE(documented.IsNull()) << "no sdk example in the automation docs";
  EXPECT_EQ(Shape(printed), Shape(documented));
  // The length shows that the key did arrive, without printing it.
  EXPECT_EQ(printed.Int("/attribution/dev_key_length"),
            static_cast<int>(std::string(kDevKey).size()));
}

// Each step goes on from the state the one before left.
TEST_F(SdkScript, ShowsTheManagersThroughTheConsentFlow) {
  struct Step {
    const char* what;
    std::string script;
    std::vector<std::pair<const char*, const char*>> expected;  // JSON pointer, its JSON text
  };
  // Values are JSON text, so a string carries its quotes and cannot be confused with null or a
  // number. The steps pin down the delays: ads are still not ready 2 frames after the SDK is but
  // are after 60 more, and a switched-off choice is stored at once while analytics goes on
  // submitting until the choices are kept.
  const Step steps[] = {
      {"before the SDK is ready",
       "frames 2\n",
       {{"/ads/initialized", "false"},
        {"/ads/units/interstitial", "null"},
        {"/ads/rewarded_ready", "false"},
        {"/ads/rewards/0/type", R"("ExtraCoins")"},
        {"/ads/rewards/1/type", R"("ShopCoins")"},
        {"/privacy/stored/advertising", "null"},
        {"/privacy/screen", "null"},
        {"/analytics/submitting", "true"},
        {"/attribution/starts", "0"},
        {"/attribution/collect_android_id", "false"}}},
      {"the SDK ready, the prompt shown, the first ads loading",
       "ads ready\nframes 2\n",
       {{"/ads/initialized", "true"},
        {"/ads/units/interstitial", R"("inter")"},
        {"/ads/units/rewarded", R"("rewarded")"},
        {"/ads/units/banner", "null"},
        {"/ads/interstitial_ready", "false"},
        {"/privacy/screen/backdrop", "true"},
        {"/privacy/screen/prompt", "true"},
        {"/privacy/screen/settings", "false"},
        {"/attribution/initialized", "true"},
        {"/attribution/starts", "1"},
        {"/attribution/listener", "false"},
        {"/attribution/app_id", R"("com.kru.mergebattle")"}}},
      {"the first ads loaded",
       "frames 60\n",
       {{"/ads/interstitial_ready", "true"},
        {"/ads/rewarded_ready", "true"},
        {"/ads/interstitial_retry_attempt", "0"}}},
      {"the data settings open",
       "press Privacy Settings\n",
       {{"/privacy/screen/prompt", "false"},
        {"/privacy/screen/settings", "true"},
        {"/privacy/screen/analytics_toggle", "true"},
        {"/privacy/screen/advertising_toggle", "true"}}},
      {"analytics switched off: stored, not yet applied",
       "press Privacy Analytics\npress Privacy Settings Done\n",
       {{"/privacy/screen/settings", "false"},
        {"/privacy/screen/fix", "true"},
        {"/privacy/screen/analytics_toggle", "false"},
        {"/privacy/analytics", "false"},
        {"/privacy/advertising", "true"},
        {"/privacy/stored/analytics", "0"},
        {"/privacy/stored/advertising", "null"},
        {"/analytics/submitting", "true"}}},
      {"the choices kept: analytics revoked, advertising granted",
       "press Privacy Keep Choices\n",
       {{"/privacy/screen/backdrop", "false"},
        {"/privacy/screen/fix", "false"},
        {"/analytics/submitting", "false"},
        {"/attribution/collect_android_id", "true"},
        {"/attribution/collect_imei", "true"}}},
  };
  // One game for all steps; starting it inside the loop would lose the state they build on.
  Start(kShipped);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Stops the test at the first script that fails, since the later steps would start from the
    // wrong state.
    ASSERT_EQ(Run(step.script), "");
    const JsonLine printed = Sdk();
    for (const auto& [pointer, value] : step.expected) {
      // A key that is not printed shows up as "<absent>", which keeps it apart from one printed as
      // null.
      EXPECT_EQ(printed.Has(pointer) ? printed.Dump(pointer) : "<absent>", value)
          << pointer << " in " << printed.Dump();
    }
  }
}

TEST_F(SdkScript, ContentWithoutAnAdsBlockHasNoAdManager) {
  Start(kTiny);
  ASSERT_EQ(Run("ads ready\nframes 5\n"), "");
  const JsonLine printed = Sdk();
  EXPECT_TRUE(printed.IsNull("/ads")) << printed.Dump();
  EXPECT_EQ(printed.Int("/attribution/starts"), 0) << "the ad manager starts attribution";
  EXPECT_TRUE(printed.Bool("/privacy/screen/prompt"))
      << "the consent manager is there all the same";
}

// ---------------------------------------------------------------------------------------------
// A first game end to end: the ads and analytics files it writes, and its log.

std::vector<JsonLine> JsonLines(const std::filesystem::path& file) {
  // A file that cannot be opened gives an empty list; the comparison then fails on its first entry
  // for that file.
  std::vector<JsonLine> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.emplace_back(line);
  return lines;
}

std::string Listing(const std::vector<JsonLine>& lines) {
  std::string text;
  for (const JsonLine& line : lines) text += "  " + line.Dump() + "\n";
  return text;
}

// The values 0 and 1 also index the pair of positions in ExpectInOrder.
enum class File { kAds, kAnalytics };

struct Sent {
  File file;
  // May name just some of the keys: an entry matches when it holds these, whatever else it
  // carries.
  std::string fields;  // a JSON object
  const char* what;
};

// Each entry is found in its file after the one before it there, and in a frame no earlier than
// the entry before it in either file.
void ExpectInOrder(const std::vector<JsonLine>& ads, const std::vector<JsonLine>& analytics,
                   const std::vector<Sent>& expected) {
  // Each file has its own position, while the frame is shared. Two entries of the same frame in
  // different files may therefore stand in either order in the table.
  std::size_t next[2] = {0, 0};
  int frame = 0;
  std::string before = "the start";
  for (const Sent& sent : expected) {
    const auto& lines = sent.file == File::kAds ? ads : analytics;
    std::size_t& from = next[static_cast<int>(sent.file)];
    const JsonLine fields(sent.fields);
    const auto found = std::find_if(lines.begin() + static_cast<long>(from), lines.end(),
                                    [&](const JsonLine& line) { return line.Holds(fields); });
    const char* name = sent.file == File::kAds ? "ads log" : "analytics log";
    // This leaves only the helper, not the test that called it, so code after a call would still
    // run.
    ASSERT_TRUE(found != lines.end()) << sent.what << ": no " << sent.fields << " in the " << name
                                      << " after " << before << "; it holds:\n"
                                      << Listing(lines);
    const int at = found->Int("/frame");
    EXPECT_GE(at, frame) << sent.what << " (frame " << at << ") before " << before;
    // Continues behind the match: after one at index 4 the search goes on from 5. So the two
    // starts of level 0 in the table need two entries in the file.
    from = static_cast<std::size_t>(found - lines.begin()) + 1;
    frame = at;
    before = std::string(sent.what) + " (frame " + std::to_string(at) + ")";
  }
}

// Whether `lines` holds `expected` in its order, other lines between.
testing::AssertionResult LogsInOrder(const std::vector<std::string>& lines,
                                     const std::vector<std::string>& expected) {
  // The position only moves forward, and past each match, so a line expected twice must have been
  // logged twice. Expecting "Fail" and then "Win" fails if "Win" came first.
  auto at = lines.begin();
  for (const std::string& line : expected) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) {
      std::string all;
      for (const auto& text : lines) all += "  " + text + "\n";
      return testing::AssertionFailure() << "no '" << line << "' in its place; logged:\n" << all;
    }
    ++at;
  }
  return testing::AssertionSuccess();
}

// A level progression event as sent: a start carries no score, a failure or completion 0.
std::string Progression(const std::string& status, const char* progression) {
  // Progression("Fail", "0") gives {"call": "AddProgressionEvent", "status": "Fail",
  // "progression": "0", "score": 0}. The level is a string there, the score a number.
  std::string fields = R"({"call": "AddProgressionEvent", "status": ")";
  fields.append(status).append(R"(", "progression": ")").append(progression);
  fields.append(status == "Start" ? R"(", "score": null})" : R"(", "score": 0})");
  return fields;
}

TEST_F(SdkScript, AFirstGameAsksForConsentLoadsItsAdsAndReportsTheWonTutorialLevel) {
  // Has to live until the files have been read at the end of the test.
  const test_support::TempDir dir("mb_sdk_first_game");
  scene::SessionOptions options;
  options.ads_log = dir / "ads.jsonl";
  options.analytics_log = dir / "analytics.jsonl";
  Start(kShipped, options);

  struct Phase {
    const char* what;
    std::string script;
    std::vector<std::string> logged;  // in this order, others between
  };
  // No script here says "ads ready": the SDK has to get ready by itself within the first 100
  // frames. The frame counts before a press give its window time to open. In the tutorial phase
  // the first drag merges the purchase at (3, 2), and the second moves the result to (2, 0).
  const Phase phases[] = {
      {"the SDK gets ready, the prompt opens, the first ads load",
       "frames 100\n",
       {"Start level 0", "Level started", "SHOWING CONSENT PROMPT",
        "Setting Android ID & IMEI Collection to False"}},
      {"the player accepts",
       "press Privacy Accept\n",
       {"GRANTING ADVERTISING CONSENT", "GRANTING ANALYTICS CONSENT"}},
      {"the tutorial's first battle is lost",
       "battle\nuntil fail\nframes 200\npress Fail Close\n",
       {"Battle started", "Fail", "Start level 0", "Level started", "Tutorial 1"}},
      {"the tutorial's purchase, merge and move",
       "frames 30\npress Buy Tutorial\nframes 50\ndrag 2 2 3 2\nframes 60\npress Card Close\n"
       "frames 30\npress Card Close\nframes 30\ndrag 3 2 2 0\nframes 10\n",
       {"Buy unit", "Tutorial 2", "Tutorial 3", "Tutorial 4"}},
      {"the battle is won",
       "battle\nuntil win\nframes 200\npress Win Close\nframes 5\n",
       {"Battle started", "Win", "Start level 1", "Level started"}},
  };
  int prompts = 0;
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.what);
    ASSERT_EQ(Run(phase.script), "");
    // Read once per phase and kept, because a second `log` would come back empty and the prompt
    // count below would miss its lines.
    const std::vector<std::string> logged = Log();
    EXPECT_TRUE(LogsInOrder(logged, phase.logged));
    prompts += static_cast<int>(std::count(logged.begin(), logged.end(), "SHOWING CONSENT PROMPT"));
  }
  // Counted over all phases, so a prompt that came back after the player accepted, for instance on
  // the next level, would fail here.
  EXPECT_EQ(prompts, 1);
  EXPECT_FALSE(Pressable("Privacy Accept"));
  game_.reset();  // the files are complete

  // Follows the calls from start-up to the second level across both files. The developer key is
  // expected in the form SdkSecret::Mask gives it. Consent and device identifiers come after the
  // ads have loaded, as the player accepts only in the second phase.
  ExpectInOrder(
      JsonLines(options.ads_log), JsonLines(options.analytics_log),
      {
          {File::kAnalytics, R"({"call": "Initialize"})", "analytics initialised"},
          {File::kAds, R"({"sdk": "ads", "name": "Initialize"})", "the ad SDK initialised"},
          {File::kAnalytics, Progression("Start", "0"), "level 0 started"},
          {File::kAds,
           R"({"sdk": "ads", "kind": "notify", "name": "Initialized", "consent_dialog_state": "applies"})",
           "the ad SDK ready"},
          {File::kAds,
           std::string(
               R"({"sdk": "attribution", "name": "Initialize", "app_id": "com.kru.mergebattle", "dev_key": ")")
               .append(platform::sdk::SdkSecret::Mask(kDevKey))
               .append(R"("})"),
           "attribution set up"},
          {File::kAds, R"({"sdk": "attribution", "name": "Start"})", "attribution started"},
          {File::kAds, R"({"name": "LoadInterstitial", "unit": "inter"})", "interstitial loading"},
          {File::kAds, R"({"name": "LoadRewardedAd", "unit": "rewarded"})", "rewarded loading"},
          {File::kAnalytics, R"({"call": "SubscribeAdImpressions"})", "ad revenue to analytics"},
          {File::kAds, R"({"kind": "notify", "name": "Loaded", "unit": "inter"})",
           "interstitial loaded"},
          {File::kAds, R"({"kind": "notify", "name": "Loaded", "unit": "rewarded"})",
           "rewarded loaded"},
          {File::kAds, R"({"name": "SetHasUserConsent", "consent": true})",
           "advertising consent granted"},
          {File::kAds, R"({"name": "SetCollectAndroidId", "collect": true})",
           "device identifiers collected"},
          {File::kAnalytics, R"({"call": "SetEnabledEventSubmission", "enabled": true})",
           "analytics consent granted"},
          {File::kAnalytics, Progression("Fail", "0"), "level 0 failed"},
          {File::kAnalytics, Progression("Start", "0"), "level 0 started again"},
          {File::kAnalytics, Progression("Complete", "0"), "level 0 completed"},
          {File::kAnalytics, Progression("Start", "1"), "level 1 started"},
      });
}

}  // namespace
