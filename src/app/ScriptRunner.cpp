#include "app/ScriptRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <glm/vec2.hpp>
#include <istream>
#include <limits>
#include <optional>
#include <streambuf>

#include "app/AdsScript.h"
#include "app/CloseRequest.h"
#include "app/ParseNumber.h"
#include "app/Recorder.h"
#include "app/SdkScript.h"
#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/flow/KRU_Main.h"
#include "game/progress/KRU_Storage.h"
#include "game/ui/KRU_Tutor.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/services/Json.h"
#include "platform/services/SimulatedAds.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/Toggle.h"
#include "scene/GameSession.h"
#include "scene/StateFingerprint.h"

namespace app {
namespace {

using platform::core::Error;
using platform::core::Status;

// Largest count that frames and until accept. Zero is valid too: `frames 0` runs nothing, and
// `until win 0` only tests the present stage.
constexpr long long kMaxFrames = 100'000'000;
// Ten minutes of game time: a battle that has not ended by then never will.
constexpr long long kDefaultUntilFrames = 36'000;
// Frames a scripted drag waits between its touches, so the game sees each of them.
constexpr int kDragSettleFrames = 2;
// Each step is followed by one frame, so a whole drag takes 2 + 6 + 2 + 1 = 11 frames with the
// settling ones and the frame after the lift.
constexpr int kDragSteps = 6;
// Where a drag grabs a fighter: its middle, clear of the board behind it.
constexpr float kGrabHeight = 3;
// An error line quotes the bad words; a huge or binary line must still give one readable line.
constexpr std::size_t kMostErrorBytes = 300;

// Control bytes, line breaks among them, become '?', so the message stays on one line. Bytes from
// 0x80 up pass unchanged, which keeps UTF-8 names readable.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text.substr(0, kMostErrorBytes)) {
    // Where char is signed, a byte such as 0xC3 is negative; without the cast it would compare
    // below 0x20 and turn into '?'.
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  if (text.size() > kMostErrorBytes) out += "...";
  return out;
}

// The cast is needed because std::isspace is undefined for negative values other than EOF, and a
// signed char above 0x7F is one.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The result is a view into the same characters, so it must not outlive them. Text made of spaces
// alone comes back empty.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The words of a line, and after each the rest of the line.
struct Word {
  // Both views point into the line given to Words, which has to outlive them.
  std::string_view text;
  std::string_view rest;
};

// `press Buy 0` gives three words whose rests are "Buy 0", "0" and "". Keeping the rest lets a
// command take text with its inner spaces intact. A blank line gives an empty list.
std::vector<Word> Words(std::string_view line) {
  std::vector<Word> words;
  for (std::size_t at = 0;;) {
    while (at < line.size() && IsSpace(line[at])) ++at;
    if (at == line.size()) return words;
    // The last word has no space after it, so find_first_of returns npos and min turns that into
    // the line's end. The set must agree with IsSpace: a character listed here but not skipped
    // above would give empty words without end.
    const std::size_t end = std::min(line.size(), line.find_first_of(" \t\n\v\f\r", at));
    words.push_back({line.substr(at, end - at), Trimmed(line.substr(end))});
    at = end;
  }
}

// A line's command word, the words after the command's own, and the text those make up (`press`
// takes its whole rest as the name, which may hold spaces: "Buy 0").
struct Call {
  // The first word alone, even when the command's name has two: `touch down 5 6` gives "touch",
  // with 5 and 6 in args and "5 6" in rest.
  std::string_view command;
  std::vector<std::string_view> args;
  std::string_view rest;
};

// One command of a script. `name` is its own words, `arguments` the rest of its usage.
struct Command {
  std::string_view name;
  std::string_view arguments;
  std::string_view effect;
  // Both bounds are inclusive and count the words after the name. Execute tests them before
  // calling run, so a handler may index args below min_args unchecked.
  std::size_t min_args = 0;
  std::size_t max_args = 0;
  // It puts a finger down of its own, so one already down is refused first.
  bool needs_finger_up = false;
  // A plain function pointer, which a lambda in the table converts to only as long as it captures
  // nothing.
  Status (*run)(ScriptRunner& runner, const Call& call);
};

// As max_args it makes the upper test pass for any line, for commands whose argument may hold
// spaces.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

std::string Got(std::string_view words) { return ", got '" + std::string(words) + "'"; }

// Both ends are allowed. A number out of range may already have been stored in out, so callers use
// it only after a true result.
template <class Number>
bool ParseBetween(std::string_view text, Number& out, Number least, Number most) {
  return ParseNumber(text, out) && out >= least && out <= most;
}

Status FramesLine(ScriptRunner& runner, const Call& call) {
  long long count = 0;
  // The bound is written 0LL because Number must come out as one type: a plain 0 would be deduced
  // as int beside long long and fail to compile.
  if (!ParseBetween(call.args[0], count, 0LL, kMaxFrames)) {
    return Error{"frames expects a whole number from 0 to " + std::to_string(kMaxFrames) +
                 Got(call.args[0])};
  }
  runner.Frames(count);
  return {};
}

// `touch down X Y`, `touch move X Y`.
template <void (ScriptRunner::*touch)(glm::vec2)>
Status PointLine(ScriptRunner& runner, const Call& call) {
  // The pixel goes to the touch input as it is, with Y counted from the bottom edge, while cell
  // and ui print Y from the top. On a screen 1920 high, a printed Y of 500 is 1420 here.
  glm::vec2 pixel{};
  if (!ParseNumber(call.args[0], pixel.x) || !ParseNumber(call.args[1], pixel.y)) {
    return Error{std::string(call.command) + " expects screen pixels as numbers" + Got(call.rest)};
  }
  (runner.*touch)(pixel);
  return {};
}

Status DragLine(ScriptRunner& runner, const Call& call) {
  int cells[4];
  for (int i = 0; i < 4; ++i) {
    // Only the form of the numbers is tested here; Drag refuses cells outside the grid.
    if (!ParseNumber(call.args[i], cells[i])) {
      return Error{"drag expects whole cell numbers" + Got(call.args[i])};
    }
  }
  return runner.Drag({cells[0], cells[1]}, {cells[2], cells[3]});
}

Status CellLine(ScriptRunner& runner, const Call& call) {
  Cell cell;
  if (!ParseNumber(call.args[0], cell.x) || !ParseNumber(call.args[1], cell.z)) {
    return Error{"cell expects whole cell numbers" + Got(call.rest)};
  }
  return runner.PrintCell(cell);
}

// `buy T`, `enemy T`.
template <void (ScriptRunner::*add)(int)>
Status TypeLine(ScriptRunner& runner, const Call& call) {
  int type = 0;
  if (!ParseNumber(call.args[0], type)) {
    return Error{std::string(call.command) + " expects a body type number" + Got(call.args[0])};
  }
  (runner.*add)(type);
  // The methods called return nothing, so success means the call was made; `state` shows what came
  // of it.
  return {};
}

// Compares with ToString's names, so a script uses the same words that `state` prints, in the same
// case. When none matches, out is left alone.
bool ParseStage(std::string_view name, Stages& out) {
  for (Stages stage : {Stages::start, Stages::run, Stages::battle, Stages::win, Stages::fail}) {
    if (name == ToString(stage)) {
      out = stage;
      return true;
    }
  }
  return false;
}

Status UntilLine(ScriptRunner& runner, const Call& call) {
  Stages stage{};
  if (!ParseStage(call.args[0], stage)) {
    return Error{"until expects a stage (start, run, battle, win, fail)" + Got(call.args[0])};
  }
  // The limit counts frames, not seconds: 36,000 steps of 1/60 s make 600 s, and a run with
  // another dt gets a different game time from the same limit.
  long long limit = kDefaultUntilFrames;
  if (call.args.size() == 2 && !ParseBetween(call.args[1], limit, 0LL, kMaxFrames)) {
    return Error{"until expects a frame count from 0 to " + std::to_string(kMaxFrames) +
                 Got(call.args[1])};
  }
  return runner.Until(stage, limit);
}

// Runs an operation that takes no arguments and cannot fail.
template <void (ScriptRunner::*operation)()>
Status Plain(ScriptRunner& runner, const Call&) {
  (runner.*operation)();
  return {};
}

// Takes rest and not args[0], so a file name may hold spaces.
Status ShotLine(ScriptRunner& runner, const Call& call) { return runner.Shot(call.rest); }

// `ads load FORMAT UNIT`, `ads show FORMAT UNIT`.
template <bool show>
Status AdsRequestLine(ScriptRunner& runner, const Call& call) {
  // Both words are passed on as written; the table's bounds of exactly two make the indexing
  // valid.
  return ads_script::Request(runner.session(), show, call.args[0], call.args[1]);
}

// The one list of script commands: it reads the lines, and `--help` prints it.
const Command kCommands[] = {
    {"frames", "N", "run N frames", 1, 1, false, FramesLine},
    {"touch down", "X Y", "put one finger down at screen pixel (X, Y)", 2, 2, false,
     PointLine<&ScriptRunner::TouchDown>},
    {"touch move", "X Y", "move the finger", 2, 2, false, PointLine<&ScriptRunner::TouchMove>},
    {"touch up", "", "lift it", 0, 0, false, Plain<&ScriptRunner::TouchUp>},
    {"drag", "X1 Z1 X2 Z2", "drag the player's fighter from cell (X1, Z1) to cell (X2, Z2)", 4, 4,
     true, DragLine},
    {"cell", "X Z",
     "print where a finger grabs the player's fighter of cell (X, Z) and where it drops one there",
     2, 2, false, CellLine},
    {"buy", "T", "press the shop's buy button for player body type T", 1, 1, false,
     TypeLine<&ScriptRunner::Buy>},
    {"enemy", "T", "put an enemy of body type T on a free enemy cell", 1, 1, false,
     TypeLine<&ScriptRunner::Enemy>},
    {"battle", "", "press the battle button", 0, 0, false, Plain<&ScriptRunner::Battle>},
    {"reload", "", "reload the game scene; the level restarts from what is stored", 0, 0, true,
     Plain<&ScriptRunner::Reload>},
    {"until", "STAGE [MAX_FRAMES]",
     "run frames until the stage is reached (start, run, battle, win, fail)", 1, 2, false,
     UntilLine},
    {"press", "NAME", "tap the button of that name (docs/automation.md: button names)", 1,
     kAnyCount, true,
     [](ScriptRunner& runner, const Call& call) { return runner.Press(call.rest); }},
    {"ui", "", "print every active UI element as JSON", 0, 0, false, Plain<&ScriptRunner::PrintUi>},
    {"state", "", "print the game's state as JSON", 0, 0, false, Plain<&ScriptRunner::PrintState>},
    {"log", "", "print the log lines since the last log as JSON", 0, 0, false,
     Plain<&ScriptRunner::PrintLog>},
    {"shot", "FILE", "write the frame drawn last to the PNG file FILE (not --headless)", 1,
     kAnyCount, false, ShotLine},
    {"ads ready", "", "start the ad SDK if nothing has and make it ready on the next frame", 0, 0,
     false, [](ScriptRunner& runner, const Call&) { return ads_script::Ready(runner.session()); }},
    {"ads fill", "UNIT", "the next load of ad unit UNIT fills", 1, 1, false,
     [](ScriptRunner& runner, const Call& call) {
       return ads_script::Next(runner.session(), true, call.args);
     }},
    {"ads fail", "UNIT [CODE]", "the next load of UNIT fails with CODE (default NO_FILL)", 1, 2,
     false,
     [](ScriptRunner& runner, const Call& call) {
       return ads_script::Next(runner.session(), false, call.args);
     }},
    {"ads load", "FORMAT UNIT", "load an ad as game code would (interstitial, rewarded, banner)", 2,
     2, false, AdsRequestLine<false>},
    {"ads show", "FORMAT UNIT", "show that ad", 2, 2, false, AdsRequestLine<true>},
    {"ads finish", "", "watch the ad on screen to its end and close it", 0, 0, false,
     [](ScriptRunner& runner, const Call&) {
       return ads_script::EndShown(runner.session(), true);
     }},
    {"ads abandon", "", "close the ad on screen at once, without its reward", 0, 0, false,
     [](ScriptRunner& runner, const Call&) {
       return ads_script::EndShown(runner.session(), false);
     }},
    {"ads debugger", "", "open the mediation debugger", 0, 0, false,
     [](ScriptRunner& runner, const Call&) {
       runner.session().ads().ShowMediationDebugger();
       return Status{};
     }},
    {"ads state", "", "print the ad network's state as JSON", 0, 0, false,
     Plain<&ScriptRunner::PrintAds>},
    {"sdk", "", "print the SDK managers' state as JSON", 0, 0, false,
     Plain<&ScriptRunner::PrintSdk>},
};

// A command without arguments gives its bare name, so no trailing space ends up inside the quotes
// of an error or in the help.
std::string Usage(const Command& command) {
  std::string usage(command.name);
  if (!command.arguments.empty()) usage.append(" ").append(command.arguments);
  return usage;
}

// For a name of one word find returns npos, and substr then takes it whole.
std::string_view FirstWord(std::string_view name) { return name.substr(0, name.find(' ')); }

// "expected 'touch down X Y', 'touch move X Y' or 'touch up'": every form of the command.
Error Expected(std::string_view word) {
  // The forms are collected first because the separator before each depends on which one is last.
  std::vector<std::string> forms;
  for (const Command& command : kCommands) {
    if (FirstWord(command.name) == word) forms.push_back(Usage(command));
  }
  std::string text = "expected";
  for (std::size_t i = 0; i < forms.size(); ++i) {
    // The first form is tested for before the last, so a sole form gets no "or": `frames` gives
    // "expected 'frames N'".
    text.append(i == 0 ? " '" : i + 1 == forms.size() ? " or '" : ", '");
    text.append(forms[i]).append("'");
  }
  return {text};
}

// The command whose own words begin the line, and how many words those are.
const Command* Find(const std::vector<Word>& words, std::size_t& own) {
  // The first entry whose words all match wins, and own is set only then. `touch down 5` matches
  // "touch down" with own = 2, while `touch` alone matches nothing, its entries all being longer
  // than the line.
  for (const Command& command : kCommands) {
    const std::vector<Word> name = Words(command.name);
    if (name.size() > words.size()) continue;
    bool match = true;
    for (std::size_t i = 0; i < name.size(); ++i) match = match && name[i].text == words[i].text;
    if (!match) continue;
    own = name.size();
    return &command;
  }
  return nullptr;
}

// The player's cell lit under a held fighter, as [x, z], or null.
nlohmann::ordered_json Marker(const KRU_Field& field) {
  const std::optional<glm::ivec2> lit = field.LitCell();
  if (!lit) return nullptr;
  return nlohmann::ordered_json::array({lit->x, lit->y});
}

}  // namespace

ScriptRunner::ScriptRunner(scene::GameSession& session, float dt, std::FILE* out)
    : session_(session), dt_(dt), out_(out) {
  // The log holds this object's address from here on; the destructor must take it out again, or
  // the next log line would go to a dead object.
  platform::core::Log::AddSink(this);
}

ScriptRunner::~ScriptRunner() { platform::core::Log::RemoveSink(this); }

// Lines of every level are kept alike, as copies, until PrintLog prints and clears them.
void ScriptRunner::Write(platform::core::LogLevel level, std::string_view text) {
  (void)level;
  if (out_) log_lines_.emplace_back(text);  // a run without output keeps nothing
}

std::vector<ScriptCommandHelp> ScriptRunner::Commands() {
  std::vector<ScriptCommandHelp> help;
  for (const Command& command : kCommands) help.push_back({Usage(command), command.effect});
  return help;
}

Status ScriptRunner::Run(std::istream& in) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Editors may start a file with a byte-order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (const Status ran = Execute(line); !ran) {
      return Error{Printable(ran.error().Text())}.Within("script line " + std::to_string(number));
    }
    // The next line may be a long wait: what was played is on disk by then.
    if (recorder_) recorder_->Flush();
  }
  // A close signal breaks off a wait for the next line.
  StopIfCloseRequested();
  // A folder, or a read that failed midway, is not a script that ended.
  if (in.bad()) return Error{"the script could not be read to its end"};
  return {};
}

namespace {

// A script read straight from its file descriptor. The standard streams retry a read that a
// signal broke off, so a script waiting for its next line would never hear a close signal.
class ScriptInput : public std::streambuf {
 public:
  // Closes `fd` at the end when it `owns` it. `idle`, when set, runs while no line has come.
  ScriptInput(int fd, bool owns, std::function<void()> idle)
      : fd_(fd), owns_(owns), idle_(std::move(idle)) {}
  ~ScriptInput() override {
    if (owns_) ::close(fd_);
  }
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;

 protected:
  int_type underflow() override {
    for (;;) {
      if (!WaitForInput()) return traits_type::eof();
      const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
      if (got > 0) {
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(buffer_[0]);
      }
      if (got == 0 || (errno == EINTR && CloseRequested())) return traits_type::eof();
      // The stream turns this into its bad state: a read that failed (a folder, say).
      if (errno != EINTR) throw std::ios_base::failure(std::strerror(errno));
    }
  }

 private:
  // Whether to read on: false once a close was requested while waiting.
  bool WaitForInput() {
    if (!idle_) return true;
    constexpr int kIdleMs = 20;
    for (;;) {
      pollfd wanted{fd_, POLLIN, 0};
      const int ready = ::poll(&wanted, 1, kIdleMs);
      if (CloseRequested()) return false;
      // A line, the end, or an error the read reports.
      if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
      idle_();
    }
  }

  int fd_;
  bool owns_;
  std::function<void()> idle_;
  char buffer_[4096];
};

}  // namespace

Status ScriptRunner::RunFile(const std::string& path) {
  try {
    if (path == "-") {
      ScriptInput input(STDIN_FILENO, false, drawing_.idle);
      std::istream in(&input);
      return Run(in);
    }
    // A pipe with no writer yet waits in the open, until a close signal breaks it off.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      StopIfCloseRequested();
      return Error{"cannot read script '" + path + "'"};
    }
    ScriptInput input(fd, true, drawing_.idle);
    std::istream in(&input);
    return Run(in);
  } catch (const RunClosed&) {
    return {};  // closed: the rest of the script is not played
  }
}

Status ScriptRunner::Execute(std::string_view line) {
  const std::vector<Word> words = Words(line);
  if (words.empty() || words[0].text.starts_with('#')) return {};
  std::size_t own = 0;
  const Command* command = Find(words, own);
  const std::string_view word = words[0].text;
  if (!command) {
    for (const Command& known : kCommands) {
      if (FirstWord(known.name) == word) return Expected(word);
    }
    return Error{"unknown command '" + std::string(word) + "'"};
  }
  if (command->needs_finger_up) {
    if (Status up = FingerUp(word); !up) return up;
  }
  Call call{word, {}, words[own - 1].rest};
  for (std::size_t i = own; i < words.size(); ++i) call.args.push_back(words[i].text);
  if (call.args.size() < command->min_args || call.args.size() > command->max_args) {
    return Expected(word);
  }
  // The ad commands change what the game is told, so a recording keeps them as written.
  if (command->name.starts_with("ads ") && command->name != "ads state") {
    std::string recorded(command->name);
    for (const std::string_view arg : call.args) recorded.append(" ").append(arg);
    Record(recorded);
  }
  return command->run(*this, call);
}

Status ScriptRunner::FingerUp(std::string_view command) const {
  if (session_.scene().Service<platform::input::TouchInput>().touch_count() == 0) return {};
  // One already down would drag a fighter along.
  return Error{std::string(command) + " needs the finger up: 'touch up' first"};
}

void ScriptRunner::Print(const std::string& line) {
  if (!out_) return;
  std::fprintf(out_, "%s\n", line.c_str());
  // Each answer goes out at once, so a program driving the game through a pipe can wait for it
  // before sending its next line.
  std::fflush(out_);
}

void ScriptRunner::Record(const std::string& line) {
  if (recorder_) recorder_->Input(line);
}

void ScriptRunner::Step() {
  StopIfCloseRequested();
  if (drawing_.frame) {
    drawing_.frame(dt_);
  } else {
    session_.Step(dt_);
  }
}

void ScriptRunner::Frames(long long count) {
  for (long long i = 0; i < count; ++i) Step();
}

Status ScriptRunner::Shot(std::string_view path) {
  if (!drawing_.shot) return Error{"shot needs a drawn game: run in a window or with --offscreen"};
  return drawing_.shot(std::string(path));
}

namespace {

std::string PixelWords(glm::vec2 pixel) { return PixelText(pixel.x) + " " + PixelText(pixel.y); }

}  // namespace

void ScriptRunner::TouchDown(glm::vec2 pixel) {
  Record("touch down " + PixelWords(pixel));
  session_.scene().Service<platform::input::TouchInput>().Down(pixel);
}

void ScriptRunner::TouchMove(glm::vec2 pixel) {
  Record("touch move " + PixelWords(pixel));
  session_.scene().Service<platform::input::TouchInput>().Move(pixel);
}

void ScriptRunner::TouchUp() {
  Record("touch up");
  session_.scene().Service<platform::input::TouchInput>().Up();
}

void ScriptRunner::Buy(int type) {
  Record("buy " + std::to_string(type));
  session_.refs().main->OnBuyUnit(type);
}

void ScriptRunner::Enemy(int type) {
  Record("enemy " + std::to_string(type));
  session_.refs().main->OnBuyEnemy(type);
}

void ScriptRunner::Battle() {
  Record("battle");
  session_.refs().main->OnStartBattle();
}

void ScriptRunner::Reload() {
  Record("reload");
  session_.ReloadScene();
}

Status ScriptRunner::Until(Stages stage, long long max_frames) {
  // The stage is tested before the first step, so one already reached costs no frame.
  for (long long frame = 0; session_.refs().state->Stage() != stage; ++frame) {
    // With a limit of 2 the stage is tested after 0, 1 and 2 steps, so reaching it on the very
    // last step still succeeds.
    if (frame == max_frames) {
      return Error{"stage '" + std::string(ToString(stage)) + "' not reached after " +
                   std::to_string(max_frames) + " frames"};
    }
    Step();
  }
  return {};
}

void ScriptRunner::PrintUi() { Print(UiJson()); }

namespace {

// Printed to a tenth: short lines, and finer than any pointer.
double Tenth(float v) { return std::round(static_cast<double>(v) * 10) / 10; }

// Screen pixels from the top-left corner, as window systems and their input tools count them.
glm::vec2 FromTop(const platform::render::Screen& screen, glm::vec2 pixel) {
  // The subtraction is its own inverse: applied to a printed Y, it gives back the one the touch
  // input takes.
  return {pixel.x, static_cast<float>(screen.height()) - pixel.y};
}

// A list of two numbers becomes a JSON array, [x, y]; a list of pairs that start with a string, as
// in Box, becomes an object.
nlohmann::ordered_json Pair(glm::vec2 v) { return {Tenth(v.x), Tenth(v.y)}; }

}  // namespace

Status ScriptRunner::PrintCell(Cell cell) {
  const auto points = PointsOf(cell, "cell");
  if (!points) return points.error();
  const auto& screen = session_.scene().Service<platform::render::Screen>();
  Print(platform::sdk::JsonText(
      nlohmann::ordered_json{{"x", cell.x},
                             {"z", cell.z},
                             {"grab", Pair(FromTop(screen, points->grab))},
                             {"drop", Pair(FromTop(screen, points->drop))}}));
  return {};
}

void ScriptRunner::PrintState() {
  Record("state");
  Print(StateJson());
}

void ScriptRunner::PrintAds() { Print(ads_script::StateJson(session_)); }

void ScriptRunner::PrintSdk() { Print(sdk_script::StateJson(session_)); }

void ScriptRunner::PrintLog() {
  // With nothing logged since the last call this prints an empty array. Clearing afterwards is
  // what keeps a line from being printed twice.
  Print(platform::sdk::JsonText(nlohmann::json(log_lines_)));
  log_lines_.clear();
}

// Pure geometry: the points are given for an empty cell too, and nothing is touched. The command's
// name is used only in the errors.
platform::core::Result<CellPoints> ScriptRunner::PointsOf(Cell cell,
                                                          std::string_view command) const {
  KRU_Field& field = *session_.refs().field;
  // The upper bounds are exclusive: a field 5 cells wide would take x from 0 to 4.
  if (cell.x < 0 || cell.x >= field._FIELD_WIDTH || cell.z < 0 || cell.z >= field._FIELD_HEIGHT) {
    return Error{std::string(command) + " expects cells inside the " +
                 std::to_string(field._FIELD_WIDTH) + " x " + std::to_string(field._FIELD_HEIGHT) +
                 " grid"};
  }
  // The points hold for the camera as it stands now; those printed by `cell` go stale if it moves.
  auto* camera = platform::render::Camera::main(session_.scene());
  if (!camera) return Error{std::string(command) + " needs a main camera"};
  auto screen = [&](glm::vec3 world) {
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    return glm::vec2(p.x, p.y);
  };
  // Once the finger has travelled, the held fighter stands _FINGER_UNIT_UP ahead of the board
  // point under it.
  const glm::vec3 lift{0, 0, session_.refs().main->_FINGER_UNIT_UP};
  const glm::vec3 centre = field.CellCenter(cell.x, cell.z, false);
  // The drop point lies behind the cell by the distance the fighter is held ahead. For a centre at
  // z = 4 and a lift of 1.5 the finger aims at z = 2.5, and the fighter stands over 4.
  return CellPoints{screen(centre + glm::vec3(0, kGrabHeight, 0)), screen(centre - lift)};
}

// Every test comes before the first touch, so a refused drag runs no frame and leaves no finger
// down. Success means the gesture was played, not that a fighter moved: an empty starting cell is
// no error here.
Status ScriptRunner::Drag(Cell from_cell, Cell to_cell) {
  if (Status up = FingerUp("drag"); !up) return up;
  const auto from_points = PointsOf(from_cell, "drag");
  if (!from_points) return from_points.error();
  const auto to_points = PointsOf(to_cell, "drag");
  if (!to_points) return to_points.error();
  // A drag onto its own cell is a tap, which leaves the fighter where it is.
  const glm::vec2 from = from_points->grab;
  const bool tap = from_cell.x == to_cell.x && from_cell.z == to_cell.z;
  // In a tap the moves below all repeat one pixel. The cell's drop point would not do, because it
  // differs from the grab point and the finger would travel.
  const glm::vec2 to = tap ? from : to_points->drop;
  TouchDown(from);
  Frames(kDragSettleFrames);
  for (int step = 1; step <= kDragSteps; ++step) {
    // The cast prevents integer division, which would give 0 until the last step. t goes 1/6, 2/6
    // and so on to 1, so the last move brings the finger to the target.
    const float t = static_cast<float>(step) / kDragSteps;
    TouchMove(from + (to - from) * t);
    Frames(1);
  }
  Frames(kDragSettleFrames);
  TouchUp();
  // Gives the game one frame to handle the lift before the next command runs.
  Frames(1);
  return {};
}

namespace {

// The active object of that name carrying a button or a toggle, searched depth first.
platform::core::GameObject* FindPressable(const platform::core::GameObject& object,
                                          std::string_view name) {
  // An inactive or dying object ends the search of its whole branch, so buttons on a hidden panel
  // are not found.
  if (!object.active_in_hierarchy() || object.destroy_pending()) return nullptr;
  const bool pressable =
      object.GetComponent<platform::ui::Button>() || object.GetComponent<platform::ui::Toggle>();
  // The rect is required because Press takes the pixel from it without a test. interactable is not
  // looked at, so a disabled button is found as well.
  if (pressable && object.name() == name && object.GetComponent<platform::ui::LayoutRect>()) {
    return const_cast<platform::core::GameObject*>(&object);
  }
  for (const auto& child : object.children()) {
    if (auto* found = FindPressable(*child, name)) return found;
  }
  return nullptr;
}

// Roots are searched in scene order and the first match wins. Of two active buttons with the same
// name, the later one cannot be reached by name.
platform::core::GameObject* FindPressable(const platform::core::Scene& scene,
                                          std::string_view name) {
  for (const auto& root : scene.roots()) {
    if (auto* found = FindPressable(*root, name)) return found;
  }
  return nullptr;
}

}  // namespace

// True means that Press would find a target now. It does not say that the finger is up or that the
// button is interactable.
bool ScriptRunner::IsPressable(std::string_view name) const {
  return FindPressable(session_.scene(), name) != nullptr;
}

// The name only chooses a pixel; the touch then goes through the input like a player's. Success
// therefore means the tap was made, not that the button reacted.
Status ScriptRunner::Press(std::string_view name) {
  if (Status up = FingerUp("press"); !up) return up;
  platform::core::GameObject* target = FindPressable(session_.scene(), name);
  if (!target) return Error{"no active button named '" + std::string(name) + "'", "press"};
  // The button's middle as the screen shows it: the pixel a player's finger would touch.
  TouchDown(platform::ui::OnScreen(session_.scene().Service<platform::render::Screen>(),
                                   *target->GetComponent<platform::ui::LayoutRect>())
                .center);
  // Down and up get a frame each, so the game sees two separate events. target is not used from
  // here on, since a frame may destroy it.
  Frames(1);
  TouchUp();
  Frames(1);
  return {};
}

namespace {

// The first match wins, so a button that also carries an image is a "button". Label comes before
// image, as it does for the colour in ListUi.
const char* Kind(const platform::core::GameObject& object) {
  if (object.GetComponent<platform::ui::Button>()) return "button";
  if (object.GetComponent<platform::ui::Toggle>()) return "toggle";
  if (object.GetComponent<platform::ui::TextLabel>()) return "label";
  if (object.GetComponent<platform::ui::Image>()) return "image";
  return "rect";
}

nlohmann::ordered_json Rgba(platform::ui::Color color) {
  auto channel = [](float v) {
    // Clamping keeps the result within 0 to 255 whatever the colour holds; 0.5 gives 127.5, which
    // rounds to 128.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// x and y are the middle, not a corner: a box at x = 540 with w = 200 spans 440 to 640.
nlohmann::ordered_json Box(glm::vec2 centre, glm::vec2 size) {
  return {
      {"x", Tenth(centre.x)}, {"y", Tenth(centre.y)}, {"w", Tenth(size.x)}, {"h", Tenth(size.y)}};
}

// The rect in reference units, and on the screen through the layout's own mapping, so a tool
// can point at it with a window system's pixels.
void AddPlace(const platform::ui::LayoutRect& rect, const platform::render::Screen& screen,
              nlohmann::ordered_json& element) {
  const platform::ui::ScreenRect shown = platform::ui::OnScreen(screen, rect);
  element["layout"] = Box(platform::ui::LayoutPosition(rect), rect.size());
  // Only the centre is flipped, a size having no origin. The layout entry above keeps the layout's
  // own axes.
  element["screen"] = Box(FromTop(screen, shown.center), shown.size);
}

// Builds one flat list in which a parent comes before its children; nothing in an element tells
// whose child it is.
void ListUi(const platform::core::GameObject& object, const platform::render::Screen& screen,
            nlohmann::ordered_json& out) {
  if (!object.active_in_hierarchy() || object.destroy_pending()) return;
  // An object without a rect adds no element, but its children are still visited below.
  if (const auto* rect = object.GetComponent<platform::ui::LayoutRect>()) {
    nlohmann::ordered_json element = {{"name", object.name()}, {"kind", Kind(object)}};
    const auto* label = object.GetComponent<platform::ui::TextLabel>();
    const auto* image = object.GetComponent<platform::ui::Image>();
    element["text"] = label ? label->text() : "";
    // With both a label and an image, colour and alpha are the label's, while fill and raycast
    // still come from the image.
    element["color"] = Rgba(label   ? label->color()
                            : image ? image->color()
                                    : platform::ui::Color(1));
    element["fill"] = image ? image->fill_amount() : 1.0f;
    element["alpha"] = label ? label->alpha() : image ? image->alpha() : 1.0f;
    const auto* button = object.GetComponent<platform::ui::Button>();
    const auto* toggle = object.GetComponent<platform::ui::Toggle>();
    // An element that is neither a button nor a toggle reports false.
    element["interactable"] = button ? button->interactable : toggle ? toggle->interactable : false;
    element["raycast"] = image && image->raycast_target;
    AddPlace(*rect, screen, element);
    out.push_back(std::move(element));
  }
  for (const auto& child : object.children()) ListUi(*child, screen, out);
}

}  // namespace

std::string ScriptRunner::UiJson() const {
  // Started as an array explicitly: a default value is null, and a scene without active UI would
  // print that instead of [].
  nlohmann::ordered_json elements = nlohmann::ordered_json::array();
  const auto& screen = session_.scene().Service<platform::render::Screen>();
  for (const auto& root : session_.scene().roots()) ListUi(*root, screen, elements);
  return platform::sdk::JsonText(elements);
}

std::string ScriptRunner::StateJson() const {
  const auto& refs = session_.refs();
  const KRU_Storage& storage = *refs.storage;
  nlohmann::ordered_json units = nlohmann::ordered_json::array();
  for (const auto& ref : refs.field->units_stack()) {
    const KRU_Unit* unit = ref.get();
    if (!unit) continue;
    units.push_back({{"side", unit->enemy ? "enemy" : "player"},
                     {"type", unit->type()},
                     {"level", unit->level()},
                     {"x", unit->map_x},
                     {"z", unit->map_z},
                     {"life", unit->GetLife()}});
  }
  nlohmann::ordered_json state = {
      {"frame", platform::core::Time::frame_count()},
      {"stage", ToString(refs.state->Stage())},
      {"state", ToString(refs.state->State())},
      {"money", storage.money()},
      {"price", storage.GetUnitCost(0)},
      {"cost_level", storage.cost_level()},
      {"level", storage.current_level()},
      {"level_earned", storage.GetLevelEarned()},
      {"tutor", refs.tutor->step()},
      {"units", std::move(units)},
      {"marker", Marker(*refs.field)},
      {"bodies", scene::CountBodies(session_.scene())},
      {"fingerprint", platform::core::Fnv1a::Hex(session_.fingerprint())},
  };
  return platform::sdk::JsonText(state);
}

}  // namespace app
