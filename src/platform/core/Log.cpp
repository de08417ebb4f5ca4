/*
 * Passes each log line to stderr and then to the sinks registered on the calling thread. A capture
 * is itself a sink: while it lives it mutes stderr and keeps the lines for later searching. Sinks
 * are held as bare pointers, so each must be removed before it is destroyed.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace platform::core {
namespace {

struct LogState {
  std::vector<LogSink*> sinks;
  // A count lets captures nest: with two alive it is 2, and stderr stays quiet until both are
  // gone.
  int stderr_mutes = 0;
  bool stderr_enabled = true;
};

LogState& State() {
  thread_local LogState state;
  return state;
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::kInfo:
      return "info";
    case LogLevel::kWarning:
      return "warning";
    case LogLevel::kError:
      return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  if (state.stderr_enabled && state.stderr_mutes == 0) {
    // A string_view need not end in a null, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()),
                 text.data());
  }
  // A sink may remove itself while writing; iterate over a copy.
  const std::vector<LogSink*> sinks = state.sinks;
  // A sink removed during this loop still receives the current line.
  for (LogSink* sink : sinks) sink->Write(level, text);
}

void Log::AddSink(LogSink* sink) {
  auto& sinks = State().sinks;
  if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) { std::erase(State().sinks, sink); }

void Log::SetStderrEnabled(bool enabled) { State().stderr_enabled = enabled; }

LogCapture::LogCapture() {
  Log::AddSink(this);
  ++State().stderr_mutes;
}

// Must run on the constructing thread, whose list and count it restores.
LogCapture::~LogCapture() {
  Log::RemoveSink(this);
  --State().stderr_mutes;
}

void LogCapture::Write(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text)});
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(lines_.size());
  for (const LogLine& line : lines_) texts.push_back(line.text);
  return texts;
}

bool LogCapture::Contains(std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.text.find(fragment) != std::string::npos;
  });
}

}  // namespace platform::core
