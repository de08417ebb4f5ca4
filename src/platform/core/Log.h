#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::core {

enum class LogLevel { kInfo, kWarning, kError };

/// Receives every log line of the thread it was added on.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

/// The engine's diagnostic log. Lines go to stderr (unless muted) and to every sink added on
/// the same thread, so scenes running on separate threads keep their logs apart.
class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::kInfo, text); }
  static void Warning(std::string_view text) { Write(LogLevel::kWarning, text); }
  static void Error(std::string_view text) { Write(LogLevel::kError, text); }
  static void Write(LogLevel level, std::string_view text);

  /// Precondition: the sink outlives its registration. Adding it twice is a no-op.
  static void AddSink(LogSink* sink);
  static void RemoveSink(LogSink* sink);
  /// Turns the stderr copy of this thread's lines on or off (tests and scripted runs mute it).
  static void SetStderrEnabled(bool enabled);
};

const char* ToString(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

/// Records this thread's log lines while alive; mutes stderr meanwhile. For tests.
class LogCapture : public LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(LogLevel level, std::string_view text) override;
  const std::vector<LogLine>& lines() const { return lines_; }
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
};

}  // namespace platform::core
