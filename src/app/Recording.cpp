/*
 * Converts a recording between text and structs. HeaderText and EventLine make lines;
 * ParseRecording reads a whole text back, with Reader handing out the lines that are neither blank
 * nor comments, ReadHeader taking the header in its fixed order and ReadBodyLine turning each
 * later line into a RecordedLine. ParseRecording keeps the running frame count that ReadBodyLine
 * checks the line numbers against, and the first line that does not fit ends the parse with an
 * Error. BuildIdentity and ContentFingerprint give the values that tie a recording to a build and
 * its content.
 */
#include "app/Recording.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/ParseNumber.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Fnv1a.h"
#include "scene/Content.h"

#ifndef MB_SOURCE_COMMIT
// Has to be a string literal when the build defines it, because BuildIdentity joins it to another
// literal.
#define MB_SOURCE_COMMIT "unknown"
#endif

namespace app {
namespace {

using platform::core::Error;
using platform::render::WindowEvent;

// The largest width or height accepted, for the header's screen and for resize lines. The resize
// error message spells the number out, so the two change together.
constexpr int kMaxSide = 16384;

// The words are views into `line` and last only as long as the text under it. A run of blanks is
// one gap and gives no empty word: " buy  3" becomes "buy" and "3".
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at == line.size()) break;
    // The last word has no blank after it; find_first_of then gives npos, which min cuts to the
    // line's length.
    const std::size_t end = std::min(line.size(), line.find_first_of(" \t", at));
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// A float in any form strtof reads (hex as the recorder writes it, or decimal typed by hand).
bool ParseFloat(std::string_view text, float& out) {
  // strtof needs a terminated string, which a view is not, so the word is copied; the limit keeps
  // that copy short.
  if (text.empty() || text.size() > 64) return false;
  const std::string copy(text);
  char* end = nullptr;
  out = std::strtof(copy.c_str(), &end);
  // The whole word has to be used up. The finite check refuses "inf" and "nan" as well as numbers
  // too large for a float.
  return end == copy.c_str() + copy.size() && std::isfinite(out);
}

// Exactly 16 lowercase digits, so the value fills 64 bits at most and cannot overflow:
// "000000000000001f" gives 31.
bool ParseHex(std::string_view text, std::uint64_t& out) {
  if (text.size() != 16) return false;
  out = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    out = out * 16 + static_cast<std::uint64_t>(digit);
  }
  return true;
}

// The lines of a recording, read one by one with their numbers.
class Reader {
 public:
  // Keeps a view of `text`, which must outlive the reader. A text with no newline becomes empty,
  // because rfind gives npos and npos + 1 wraps to 0.
  Reader(std::string_view text, const std::string& name) : text_(text), name_(name) {
    // A session killed while writing may leave half a line: it is not part of the recording.
    if (!text_.empty() && text_.back() != '\n') text_ = text_.substr(0, text_.rfind('\n') + 1);
  }
  // The next line that is not blank or a comment; false at the end.
  bool Next(std::string_view& line) {
    while (!text_.empty()) {
      // The constructor left text_ either empty or ending in a newline, so one is found here each
      // time.
      const std::size_t end = text_.find('\n');
      line = text_.substr(0, end);
      text_.remove_prefix(end + 1);
      // Skipped lines count too, so the number in an error matches the line in the file.
      ++number_;
      // Accepts files with Windows line ends.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const std::vector<std::string_view> words = Split(line);
      if (!words.empty() && !words[0].starts_with('#')) return true;
    }
    return false;
  }
  int number() const { return number_; }
  // Names the line Next read last. The text shown is cut to 120 bytes and its control characters
  // become '?', which keeps the message short and on one line.
  Error Fail(const std::string& expected, std::string_view got) const {
    std::string shown(got.substr(0, 120));
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return Error{"expected " + expected + ", got '" + shown + "'"}.Within(
        "recording '" + name_ + "' line " + std::to_string(number_));
  }
  Error FailAtEnd(const std::string& expected) const {
    return Error{"expected " + expected + ", the recording ends"}.Within("recording '" + name_ +
                                                                         "'");
  }

 private:
  std::string_view text_;
  std::string name_;
  int number_ = 0;
};

// Reads the header line `word VALUE` into `value` with `parse`.
template <class Parse>
platform::core::Status HeaderLine(Reader& reader, std::string_view word, const std::string& form,
                                  Parse parse) {
  std::string_view line;
  if (!reader.Next(line)) return reader.FailAtEnd("'" + form + "'");
  const std::vector<std::string_view> words = Split(line);
  // `parse` runs only once the word matches and a value follows it, so the parsers may use
  // words[1] unchecked.
  if (words.size() < 2 || words[0] != word || !parse(words, line)) {
    return reader.Fail("'" + form + "'", line);
  }
  return {};
}

// The text after the first word.
std::string_view Rest(std::string_view line, std::string_view first) {
  // `first` has to occur in the line, as the result of find is not checked. An empty `first` is
  // found at 0, which makes this a plain trim.
  std::string_view rest = line.substr(line.find(first) + first.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return rest;
}

// Takes the lines in the order HeaderText writes them, so a change to one needs the same change in
// the other. Once `read` holds an error the later steps are skipped, and the first error is the
// one returned.
platform::core::Status ReadHeader(Reader& reader, RecordingHeader& header) {
  std::string_view line;
  const std::string magic = std::string(kRecordingMagic) + " " + std::to_string(kRecordingVersion);
  if (!reader.Next(line)) return reader.FailAtEnd("'" + magic + "'");
  const std::vector<std::string_view> words = Split(line);
  // The magic is two words and the version a third, so the first two are joined again to compare
  // them.
  if (words.size() != 3 || std::string(words[0]) + " " + std::string(words[1]) != kRecordingMagic) {
    return reader.Fail("'" + magic + "' (a recording made with --record)", line);
  }
  if (!ParseNumber(words[2], header.version) || header.version != kRecordingVersion) {
    return reader.Fail("format " + std::to_string(kRecordingVersion) + ", the one this build reads",
                       line);
  }
  using Words = std::vector<std::string_view>;
  platform::core::Status read =
      HeaderLine(reader, "build", "build IDENTITY", [&](const Words&, std::string_view text) {
        // Takes the rest of the line, not one word, because the identity has a space in it.
        header.build = Rest(text, "build");
        return true;
      });
  if (read) {
    read = HeaderLine(reader, "seed", "seed S", [&](const Words& w, std::string_view) {
      return w.size() == 2 && ParseNumber(w[1], header.seed);
    });
  }
  if (read) {
    read = HeaderLine(reader, "content", "content HEX", [&](const Words& w, std::string_view) {
      std::uint64_t ignored = 0;
      // Kept as text; ParseHex only checks its form and the number is dropped.
      header.content = w[1];
      return w.size() == 2 && ParseHex(w[1], ignored);
    });
  }
  if (read) {
    read = HeaderLine(
        reader, "dt", "dt SECONDS (0 < SECONDS <= 1)", [&](const Words& w, std::string_view) {
          return w.size() == 2 && ParseFloat(w[1], header.dt) && header.dt > 0 && header.dt <= 1;
        });
  }
  if (read) {
    read =
        HeaderLine(reader, "screen", "screen WIDTHxHEIGHT", [&](const Words& w, std::string_view) {
          // For "1280x720" x is 4, and the parts on either side give 1280 and 720.
          const std::size_t x = w.size() == 2 ? w[1].find('x') : std::string_view::npos;
          return x != std::string_view::npos &&
                 ParseNumber(w[1].substr(0, x), header.screen_width) &&
                 ParseNumber(w[1].substr(x + 1), header.screen_height) &&
                 header.screen_width >= 1 && header.screen_height >= 1 &&
                 header.screen_width <= kMaxSide && header.screen_height <= kMaxSide;
        });
  }
  int rows = 0;
  if (read) {
    read = HeaderLine(reader, "store", "store ROWS", [&](const Words& w, std::string_view) {
      return w.size() == 2 && ParseNumber(w[1], rows) && rows >= 0;
    });
  }
  // Reads as many rows as the store line promised, so a missing row fails on whatever line stands
  // in its place.
  for (int i = 0; read && i < rows; ++i) {
    read = HeaderLine(reader, "row", "row KEY VALUE", [&](const Words& w, std::string_view text) {
      int value = 0;
      const std::string_view rest = Rest(text, "row");
      // The value follows the last blank, so a key may hold blanks itself: "row best score 12"
      // gives the key "best score" and the value 12.
      const std::size_t space = rest.find_last_of(" \t");
      if (w.size() < 3 || space == std::string_view::npos ||
          !ParseNumber(rest.substr(space + 1), value)) {
        return false;
      }
      header.store.emplace_back(std::string(Rest(rest.substr(0, space), "")), value);
      return true;
    });
  }
  return read;
}

bool ParseFinger(std::string_view text, std::int64_t& finger) { return ParseNumber(text, finger); }

// `touch down X Y F`, `touch move X Y F`, `touch up F`: a window's finger.
bool ParseWindowTouch(const std::vector<std::string_view>& w, WindowEvent& event) {
  // The caller has already checked that w[1] is down, move or up; any word but the first and last
  // of these would be taken as a move here.
  if (w[1] == "up") {
    event.kind = WindowEvent::Kind::kTouchUp;
    return w.size() == 3 && ParseFinger(w[2], event.finger);
  }
  event.kind = w[1] == "down" ? WindowEvent::Kind::kTouchDown : WindowEvent::Kind::kTouchMove;
  return w.size() == 5 && ParseFloat(w[2], event.pixel.x) && ParseFloat(w[3], event.pixel.y) &&
         ParseFinger(w[4], event.finger);
}

// Lines that begin with one of these are kept as text, with their arguments unchecked here.
// kBodyForms names the same words for the error message, so a new command belongs in both.
constexpr std::string_view kScriptWords[] = {"buy", "enemy", "battle", "reload", "state", "ads"};

const char* const kBodyForms =
    "'frames N', 'frame N DT', 'fingerprint N HEX', 'end N HEX', an input ('touch down X Y "
    "[FINGER]', 'touch move X Y [FINGER]', 'touch up [FINGER]', 'touches', 'resize W H', "
    "'background', 'foreground') or a script command (buy, enemy, battle, reload, state, ads)";

// One line after the header; `frames` counts the frames played before it.
platform::core::Result<RecordedLine> ReadBodyLine(const Reader& reader, std::string_view line,
                                                  std::int64_t frames) {
  // Has at least one word, since Reader::Next skips blank lines; w[0] needs no check.
  const std::vector<std::string_view> w = Split(line);
  RecordedLine out;
  out.line = reader.number();
  out.frame = frames;
  const std::string at = std::to_string(frames);
  using Kind = RecordedLine::Kind;
  if (w[0] == "frames") {
    out.kind = Kind::kFrames;
    if (w.size() != 2 || !ParseNumber(w[1], out.count) || out.count < 0) {
      return reader.Fail("'frames N' with N >= 0", line);
    }
  } else if (w[0] == "frame") {
    out.kind = Kind::kFrame;
    std::int64_t number = -1;
    // Frames are numbered from 0, so after 'frames 3' the next single frame has to be 'frame 3
    // DT'. A lost or repeated line shows up as a wrong number.
    if (w.size() != 3 || !ParseNumber(w[1], number) || number != frames ||
        !ParseFloat(w[2], out.dt) || out.dt <= 0 || out.dt > 1) {
      return reader.Fail("'frame " + at + " DT' (the next frame, 0 < DT <= 1)", line);
    }
  } else if (w[0] == "fingerprint" || w[0] == "end") {
    out.kind = w[0] == "end" ? Kind::kEnd : Kind::kFingerprint;
    std::int64_t number = -1;
    // Here the number is the count of frames played: after 'frames 3' and 'frame 3 DT' it has to
    // be 4.
    if (w.size() != 3 || !ParseNumber(w[1], number) || number != frames ||
        !ParseHex(w[2], out.value)) {
      return reader.Fail(
          "'" + std::string(w[0]) + " " + at + " HEX' (the frames so far, 16 hex digits)", line);
    }
  } else if (w[0] == "touches" && w.size() == 1) {
    out.kind = Kind::kTouches;
  } else if (w[0] == "background" || w[0] == "foreground") {
    out.kind = Kind::kWindow;
    out.event.kind =
        w[0] == "background" ? WindowEvent::Kind::kBackground : WindowEvent::Kind::kForeground;
    if (w.size() != 1) return reader.Fail("'" + std::string(w[0]) + "' alone", line);
  } else if (w[0] == "resize") {
    out.kind = Kind::kWindow;
    out.event.kind = WindowEvent::Kind::kResized;
    if (w.size() != 3 || !ParseNumber(w[1], out.event.size.x) ||
        !ParseNumber(w[2], out.event.size.y) || out.event.size.x < 1 || out.event.size.y < 1 ||
        out.event.size.x > kMaxSide || out.event.size.y > kMaxSide) {
      return reader.Fail("'resize WIDTH HEIGHT' in pixels (1 to 16384)", line);
    }
  } else if (w[0] == "touch" && w.size() >= 2 &&
             (w[1] == "down" || w[1] == "move" || w[1] == "up")) {
    // The finger tells the two kinds apart. 'touch down 10 20' has four words and is a script
    // command; 'touch down 10 20 0' has five and is a window's event. 'touch up' is scripted with
    // two words and a window's with three.
    const bool scripted = w.size() == (w[1] == "up" ? 2u : 4u);
    out.kind = scripted ? Kind::kScript : Kind::kWindow;
    out.text = line;
    if (!scripted && !ParseWindowTouch(w, out.event)) {
      return reader.Fail(
          w[1] == "up" ? "'touch up [FINGER]'" : "'touch " + std::string(w[1]) + " X Y [FINGER]'",
          line);
    }
  } else {
    // 'touches' with extra words also ends up here and is refused, as it is not among the script
    // words.
    bool known = false;
    for (const std::string_view word : kScriptWords) known = known || w[0] == word;
    if (!known) return reader.Fail(kBodyForms, line);
    out.kind = Kind::kScript;
    out.text = line;
  }
  return out;
}

}  // namespace

// Hexadecimal keeps every bit, so ParseFloat gets back the very same float; 0.5 can read 0x1p-1. A
// rounded dt would make a replay step by a different time.
std::string ExactFloat(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
  return text;
}

// Nine significant digits are enough to bring any finite float back unchanged, and simple values
// stay readable: 12.5 is written as "12.5".
std::string PixelText(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::string HeaderText(const RecordingHeader& header) {
  std::string text = std::string(kRecordingMagic) + " " + std::to_string(header.version) + "\n";
  text += "build " + header.build + "\n";
  text += "seed " + std::to_string(header.seed) + "\n";
  text += "content " + header.content + "\n";
  text += "dt " + ExactFloat(header.dt) + "\n";
  text += "screen " + std::to_string(header.screen_width) + "x" +
          std::to_string(header.screen_height) + "\n";
  // The count goes before the rows because it alone tells the parser where the header stops; an
  // empty store writes 'store 0' and no rows.
  text += "store " + std::to_string(header.store.size()) + "\n";
  for (const auto& [key, value] : header.store) {
    text += "row " + key + " " + std::to_string(value) + "\n";
  }
  return text;
}

// Writes the finger in each touch line, even when it is 0: without it ReadBodyLine would take the
// line for a script command.
std::string EventLine(const WindowEvent& event) {
  const std::string finger = std::to_string(event.finger);
  const std::string at = PixelText(event.pixel.x) + " " + PixelText(event.pixel.y) + " ";
  switch (event.kind) {
    case WindowEvent::Kind::kTouchDown:
      return "touch down " + at + finger;
    case WindowEvent::Kind::kTouchMove:
      return "touch move " + at + finger;
    case WindowEvent::Kind::kTouchUp:
      return "touch up " + finger;
    case WindowEvent::Kind::kResized:
      return "resize " + std::to_string(event.size.x) + " " + std::to_string(event.size.y);
    case WindowEvent::Kind::kBackground:
      return "background";
    case WindowEvent::Kind::kForeground:
      return "foreground";
    // These have no form in a recording, so the caller gets an empty string.
    case WindowEvent::Kind::kQuit:
    case WindowEvent::Kind::kSecondaryClick:
      break;
  }
  return {};
}

// `name` is used only in error messages.
platform::core::Result<Recording> ParseRecording(std::string_view text, const std::string& name) {
  Reader reader(text, name);
  Recording recording;
  if (const platform::core::Status header = ReadHeader(reader, recording.header); !header) {
    return header.error();
  }
  std::string_view line;
  while (reader.Next(line)) {
    // The 'end' line may be missing, which leaves `ended` false and is no error. Blank lines and
    // comments may still follow it, as the reader skips them.
    if (recording.ended) return reader.Fail("nothing after the 'end' line", line);
    auto read = ReadBodyLine(reader, line, recording.frames);
    if (!read) return read.error();
    RecordedLine& body = read.value();
    // Raised only after the line is read, because its `frame` is the count before it: 'frames 3'
    // read at 10 keeps frame 10 and moves the count to 13.
    if (body.kind == RecordedLine::Kind::kFrames) recording.frames += body.count;
    if (body.kind == RecordedLine::Kind::kFrame) ++recording.frames;
    recording.ended = body.kind == RecordedLine::Kind::kEnd;
    recording.lines.push_back(std::move(body));
  }
  return recording;
}

platform::core::Result<Recording> ReadRecording(const std::string& path) {
  // A recording of hours is a few megabytes.
  constexpr std::uintmax_t kMostBytes = 1u << 30;
  auto text = platform::core::ReadFileBytes(path, kMostBytes);
  // Covers a failed read only; errors in the text carry the recording's name already.
  if (!text) return text.error().Within("cannot read the recording '" + path + "'");
  return ParseRecording(text.value(), path);
}

std::string BuildIdentity() { return "merge_battle " MB_SOURCE_COMMIT; }

// Hashes file names and bytes but not the folder, so the same content elsewhere gives the same
// result. The order of the files matters too.
std::string ContentFingerprint(const std::string& assets_dir, const std::string& ads_settings) {
  platform::core::Fnv1a hash;
  std::vector<std::filesystem::path> files;
  for (const char* name : scene::kContentFiles)
    files.push_back(std::filesystem::path(assets_dir) / name);
  files.emplace_back(ads_settings);
  for (const std::filesystem::path& file : files) {
    hash.Add(file.filename().string());
    auto bytes = platform::core::ReadFileBytes(file, platform::core::kMaxDataFileBytes);
    // A file that cannot be read still counts, under a fixed text, so a missing settings file
    // gives a fingerprint instead of an error.
    hash.Add(bytes ? bytes.value() : std::string("(none)"));
  }
  return platform::core::Fnv1a::Hex(hash.value());
}

}  // namespace app
