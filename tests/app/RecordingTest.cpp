/*
 * Checks the recording format from both ends: what the reader refuses, what the header writer and
 * the recorder leave behind, and whether a recorded session replays the same. The Replay fixture
 * runs a script on a live session, which writes r.txt, then parses that file and plays it into a
 * second session. Record has to run before Replayed, which reads the file; both leave their final
 * store values in the fixture for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Recorder.h"
#include "app/Recording.h"
#include "app/Replayer.h"
#include "app/ScriptRunner.h"
#include "app/WindowInput.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "scene/GameSession.h"
#include "support/LoadedContent.h"
#include "support/TempDir.h"

namespace {

using app::RecordedLine;

const std::string kHeader =
    "merge_battle recording 1\nbuild b\nseed 4\ncontent 0123456789abcdef\ndt 0x1.111112p-6\n"
    "screen 540x960\nstore 1\nrow KRU_merge_096__money 40\n";

std::string Refusal(const std::string& text) {
  const auto read = app::ParseRecording(text, "r.txt");
  return read ? "(read)" : read.error().Text();
}

TEST(RecordingReader, RefusesABadLineNamingTheFileTheLineAndWhatWasExpected) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Lines are checked against what came before: 'frames 2' covers frames 0 and 1, so 'frame 3' is
  // refused where 'frame 2' was due, and a fingerprint after 60 frames must name 60. 'store 2'
  // with a single row runs into the end of the text while a second row is still owed.
  const Case cases[] = {
      {"", "recording 'r.txt': expected 'merge_battle recording 1', the recording ends"},
      {"seed 4\n", "line 1: expected 'merge_battle recording 1' (a recording made with --record)"},
      {"merge_battle recording 2\n", "line 1: expected format 1, the one this build reads"},
      {"merge_battle recording 1\nbuild b\nseed -4\n", "line 3: expected 'seed S', got 'seed -4'"},
      {"merge_battle recording 1\nbuild b\nseed 4\ncontent 12ab\n",
       "line 4: expected 'content HEX'"},
      {"merge_battle recording 1\nbuild b\nseed 4\ncontent 0123456789abcdef\ndt 0\n",
       "line 5: expected 'dt SECONDS (0 < SECONDS <= 1)'"},
      {"merge_battle recording 1\nbuild b\nseed 4\ncontent 0123456789abcdef\ndt 0.01\n"
       "screen 0x960\n",
       "line 6: expected 'screen WIDTHxHEIGHT'"},
      {"merge_battle recording 1\nbuild b\nseed 4\ncontent 0123456789abcdef\ndt 0.01\n"
       "screen 5x5\nstore 2\nrow a 1\n",
       "expected 'row KEY VALUE', the recording ends"},
      {"merge_battle recording 1\nbuild b\nseed 4\ncontent 0123456789abcdef\ndt 0.01\n"
       "screen 5x5\nstore 1\nrow a one\n",
       "line 8: expected 'row KEY VALUE', got 'row a one'"},
      {kHeader + "frames 2\nframe 3 0x1p-6\n", "line 10: expected 'frame 2 DT' (the next frame"},
      {kHeader + "frame 0 0\n", "line 9: expected 'frame 0 DT'"},
      {kHeader + "frames -1\n", "line 9: expected 'frames N' with N >= 0"},
      {kHeader + "frames 60\nfingerprint 61 0123456789abcdef\n", "expected 'fingerprint 60 HEX'"},
      {kHeader + "fingerprint 0 0123456789ABCDEF\n", "expected 'fingerprint 0 HEX'"},
      {kHeader + "touch down 10 x 3\n", "line 9: expected 'touch down X Y [FINGER]'"},
      {kHeader + "touch up 1 2\n", "expected 'touch up [FINGER]'"},
      {kHeader + "resize 0 900\n", "expected 'resize WIDTH HEIGHT' in pixels"},
      {kHeader + "background now\n", "expected 'background' alone"},
      {kHeader + "jump 3\n", "line 9: expected 'frames N', 'frame N DT'"},
      {kHeader + "end 0 0123456789abcdef\nframes 1\n", "line 10: expected nothing after the 'end'"},
  };
  for (const Case& c : cases) {
    const std::string got = Refusal(c.text);
    EXPECT_NE(got.find(c.message), std::string::npos) << c.text << "\n-> " << got;
    EXPECT_EQ(got.find('\n'), std::string::npos) << got;
  }
}

TEST(RecordingReader, ReadsWhatItsWriterWritesAndLeavesOutAHalfWrittenLine) {
  app::RecordingHeader header;
  header.build = "merge_battle 1234";
  header.seed = 18446744073709551615ULL;
  header.content = "00ff00ff00ff00ff";
  header.dt = 0.0123456789f;
  header.screen_width = 1080;
  header.screen_height = 2400;
  header.store = {{"a key with spaces", -7}, {"KRU_merge_096__money", 2147483647}};
  // Cut inside the fingerprint line, as a kill may leave it.
  const auto read = app::ParseRecording(
      app::HeaderText(header) + "# a note\nframes 3\ntouch down 1.5 2.25 -1000003\ntouches\n" +
          "state\nfingerp",
      "r.txt");
  ASSERT_TRUE(read) << read.error().Text();
  const app::RecordingHeader& got = read->header;
  EXPECT_EQ(got.build, header.build);
  EXPECT_EQ(got.seed, header.seed);
  EXPECT_EQ(got.content, header.content);
  // Bits are compared, not values: the time step must come back from the text as the very same
  // float, since a rounding would make a replay drift.
  EXPECT_EQ(std::memcmp(&got.dt, &header.dt, sizeof got.dt), 0);
  EXPECT_EQ(got.screen_height, 2400);
  EXPECT_EQ(got.store, header.store);
  // Six lines follow the header and four come back: the '# a note' line is dropped, and so is
  // 'fingerp', which has no line break to show that it was finished.
  ASSERT_EQ(read->lines.size(), 4u);
  EXPECT_EQ(read->lines[0].kind, RecordedLine::Kind::kFrames);
  EXPECT_EQ(read->lines[1].kind, RecordedLine::Kind::kWindow);
  EXPECT_EQ(read->lines[1].event.finger, -1000003);
  EXPECT_EQ(read->lines[1].event.pixel.y, 2.25f);
  // An input line carries the number of frames played before it, here the 3 of 'frames 3'.
  EXPECT_EQ(read->lines[1].frame, 3);
  EXPECT_EQ(read->lines[2].kind, RecordedLine::Kind::kTouches);
  EXPECT_EQ(read->lines[3].text, "state");
  EXPECT_EQ(read->frames, 3);
  EXPECT_FALSE(read->ended);
}

TEST(Recorder, KeepsEveryFrameTimeExactlyAndAFingerprintEachSecond) {
  test_support::TempDir dir("recorder");
  const std::string path = (dir / "r.txt").string();
  app::RecordingHeader header;
  header.build = "b";
  header.content = "0123456789abcdef";
  header.screen_width = header.screen_height = 100;
  // A window's frames: the first at the fixed step, then what the clock gave.
  std::vector<float> times = {1.0f / 60};
  // Stepping to the next float up gives times that a short decimal would round, so one written
  // with too few digits would come back changed.
  for (int i = 1; i < 130; ++i) times.push_back(std::nextafter(0.0166f + 0.0001f * (i % 7), 1.0f));
  times.push_back(1e-4f);
  {
    // The inner scope destroys the recorder before the file is read; the 'end' line checked below
    // depends on it.
    auto recorder = app::Recorder::Open(path, header);
    ASSERT_TRUE(recorder) << recorder.error().Text();
    for (std::size_t i = 0; i < times.size(); ++i) recorder.value()->Frame(times[i], i);
  }
  const auto read = app::ReadRecording(path);
  ASSERT_TRUE(read) << read.error().Text();
  std::vector<float> replayed;
  std::vector<std::int64_t> checks;
  for (const RecordedLine& line : read->lines) {
    // A 'frames N' line stands for N frames at the header's dt, while a 'frame' line brings its
    // own; expanded in order, they must give back the recorded times.
    if (line.kind == RecordedLine::Kind::kFrames)
      replayed.insert(replayed.end(), line.count, header.dt);
    if (line.kind == RecordedLine::Kind::kFrame) replayed.push_back(line.dt);
    if (line.kind == RecordedLine::Kind::kFingerprint) checks.push_back(line.frame);
  }
  ASSERT_EQ(replayed.size(), times.size());
  EXPECT_EQ(std::memcmp(replayed.data(), times.data(), times.size() * sizeof(float)), 0);
  // 131 frames pass two full sets of 60, so checks fall at 60 and 120.
  EXPECT_EQ(checks, (std::vector<std::int64_t>{60, 120}));
  EXPECT_TRUE(read->ended);
  EXPECT_EQ(read->lines.back().value, times.size() - 1);
}

// A scripted session recorded on the tiny content, and sessions that replay the recording.
class Replay : public ::testing::Test {
 protected:
  std::unique_ptr<scene::GameSession> Start(platform::prefs::MemoryPrefStore& store) {
    // Seeding comes before the session is built, and recording and replay use the same header's
    // seed, so both start from the same random state.
    platform::core::Random::Seed(recording_header_.seed);
    return std::make_unique<scene::GameSession>(
        test_support::LoadedContent(std::string(MB_TEST_DATA_DIR) + "/tiny"), store);
  }
  // Plays `script` with a recorder attached; returns what it printed.
  std::string Record(const std::string& script) {
    platform::prefs::MemoryPrefStore store;
    store.SetInt("KRU_merge_096__tutor", 7);
    store.SetInt("KRU_merge_096__money", 400);
    store.Commit();
    // The starting values go into the header before play changes them; Replayed rebuilds its store
    // from these rows.
    recording_header_.store = store.Values();
    auto session = Start(store);
    std::FILE* out = std::tmpfile();
    {
      auto recorder = app::Recorder::Open((dir_ / "r.txt").string(), recording_header_);
      EXPECT_TRUE(recorder);
      app::Recorder& rec = *recorder.value();
      session->SetFrameListener([&](float dt) { rec.Frame(dt, session->fingerprint()); });
      app::ScriptRunner runner(*session, recording_header_.dt, out);
      runner.SetRecorder(&rec);
      std::istringstream in(script);
      const platform::core::Status ran = runner.Run(in);
      EXPECT_TRUE(ran) << ran.error().Text();
      // The listener refers to the recorder, which dies at the end of this scope, so it is taken
      // off the session first.
      session->SetFrameListener(nullptr);
    }
    recorded_store_ = store.Values();
    return ReadAll(out);
  }
  // Replays the recording as written, or with `from` replaced by `to`; `code` is Play's.
  std::string Replayed(int& code, const std::string& from = "", const std::string& to = "") {
    std::ifstream file(dir_ / "r.txt");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The first match is replaced, and `from` has to occur in the recording: a failed find would
    // make replace throw std::out_of_range.
    if (!from.empty()) text.replace(text.find(from), from.size(), to);
    const auto recording = app::ParseRecording(text, "r.txt");
    EXPECT_TRUE(recording) << recording.error().Text();
    platform::prefs::MemoryPrefStore store(platform::prefs::PrefValues(
        recording->header.store.begin(), recording->header.store.end()));
    auto session = Start(store);
    std::FILE* out = std::tmpfile();
    {
      app::Replayer replayer(*session, recording.value(), "r.txt", out);
      app::WindowInput input(*session);
      code = replayer.Play(input, [&](float dt) { session->Step(dt); });
    }
    // Ending the session first makes the values read next the ones left after its teardown.
    session.reset();
    replayed_store_ = store.Values();
    return ReadAll(out);
  }
  // Takes over the file and closes it, which also deletes one that came from tmpfile. The
  // character is kept in an int so that byte 0xFF is not mistaken for EOF.
  static std::string ReadAll(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
  }

  platform::core::LogCapture log_;
  test_support::TempDir dir_{"replay"};
  app::RecordingHeader recording_header_ = [] {
    app::RecordingHeader header;
    header.build = "b";
    header.seed = 5;
    header.content = "0123456789abcdef";
    header.screen_width = 1080;
    header.screen_height = 1920;
    return header;
  }();
  std::vector<std::pair<std::string, int>> recorded_store_;
  std::vector<std::pair<std::string, int>> replayed_store_;
};

// Two 'state' lines bracket the battle. The edit test below replaces 'enemy 0', so that line has
// to stay.
const char* const kBattle =
    "frames 1\nbuy 0\nbuy 0\nbuy 1\nenemy 0\nstate\ndrag 2 0 3 2\npress Buy 1\nframes 5\nbattle\n"
    "until win 3600\nframes 30\nstate\n";

TEST_F(Replay, AScriptedSessionReplaysItsStateLinesFingerprintAndStore) {
  const std::string printed = Record(kBattle);
  int code = -1;
  const std::string replayed = Replayed(code);
  EXPECT_EQ(code, 0);
  const std::size_t last = replayed.rfind("replayed ");
  ASSERT_NE(last, std::string::npos) << replayed;
  // The replay prints the same text as the script run and then a closing line that begins with
  // 'replayed '; what comes before that line must match exactly.
  EXPECT_EQ(replayed.substr(0, last), printed);
  // The last state line's fingerprint is the one the replay ends on.
  const std::size_t key = printed.rfind("\"fingerprint\":\"");
  // The searched key is 15 characters long and the fingerprint after it 16 hex digits; searching
  // from `last` leaves out the state lines printed earlier.
  EXPECT_NE(replayed.find(printed.substr(key + 15, 16), last), std::string::npos) << replayed;
  EXPECT_EQ(replayed_store_, recorded_store_);
}

TEST_F(Replay, AnEditedInputIsFoundAtTheNextFingerprint) {
  Record(kBattle);
  int code = -1;
  testing::internal::CaptureStderr();
  Replayed(code, "enemy 0\n", "enemy 1\n");
  const std::string said = testing::internal::GetCapturedStderr();
  // The edit lies between the fingerprints of frame 0 and frame 60, so the two runs agree at the
  // first and part at the second.
  EXPECT_EQ(code, 1);
  EXPECT_NE(said.find("replay differs at frame 60: fingerprint "), std::string::npos) << said;
  EXPECT_NE(said.find("(the same at frame 0)"), std::string::npos) << said;
}

}  // namespace
