#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Result.h"
#include "platform/render/Window.h"

namespace app {

// The text a recording starts with, and the format this build reads and writes.
inline constexpr std::string_view kRecordingMagic = "merge_battle recording";
inline constexpr int kRecordingVersion = 1;
// Frames between two fingerprints kept in a recording: one second at the default frame time.
inline constexpr std::int64_t kFingerprintEvery = 60;

// What a session started from: enough to start the same game again.
struct RecordingHeader {
  int version = kRecordingVersion;
  std::string build;  // BuildIdentity() of the recording build
  std::uint64_t seed = 1;
  std::string content;   // ContentFingerprint() of the content played
  float dt = 1.0f / 60;  // the frame time of `frames N`
  int screen_width = 0;
  int screen_height = 0;
  std::vector<std::pair<std::string, int>> store;  // every row, in key order
};

// One line of a recording after its header.
struct RecordedLine {
  enum class Kind {
    kFrames,       // `frames N`: N frames at the header's dt
    kFrame,        // `frame N DT`: frame N lasts DT seconds
    kFingerprint,  // `fingerprint N HEX`: the fingerprint after N frames
    kEnd,          // `end N HEX`: the session closed after N frames
    kWindow,       // a window's finger, resize, background or foreground
    kTouches,      // `touches`: the window's fingers handed to the game
    kScript,       // a script command (`touch down X Y`, `buy T`, `state`...), run as one
  };
  Kind kind = Kind::kScript;
  int line = 0;                         // where in the file, for messages
  std::int64_t frame = 0;               // frames played before this line
  std::int64_t count = 0;               // kFrames
  float dt = 0;                         // kFrame
  std::uint64_t value = 0;              // kFingerprint, kEnd
  platform::render::WindowEvent event;  // kWindow
  std::string text;                     // kScript
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordedLine> lines;
  std::int64_t frames = 0;  // frames the whole recording plays
  bool ended = false;       // it has its `end` line: the session closed as it should
};

// The exact text of a float, read back to the same value: `0x1.111112p-6`.
std::string ExactFloat(float value);
// A pixel as short decimal text that reads back to the same float.
std::string PixelText(float value);

// The header's lines, each ending in a newline.
std::string HeaderText(const RecordingHeader& header);
// The line a window's input event is recorded as; empty for those not recorded (the close
// button, a screenshot click).
std::string EventLine(const platform::render::WindowEvent& event);

// Reads a recording. A line that is not what was expected there fails with one line naming the
// file (`name`), the line and what was expected. A last line without its newline (a session cut
// off while writing) is left out.
platform::core::Result<Recording> ParseRecording(std::string_view text, const std::string& name);
// The same for a file.
platform::core::Result<Recording> ReadRecording(const std::string& path);

// What this build is: the source commit it was built from.
std::string BuildIdentity();
// The content folder's files and the ad settings, boiled down to one hash (hex).
std::string ContentFingerprint(const std::string& assets_dir, const std::string& ads_settings);

}  // namespace app
