#pragma once

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/prefs/PrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace test_support {

// A headless game driven by script lines, as `--script` drives it; what the commands print goes
// to a scratch file the test reads back.
class ScriptedGame {
 public:
  ScriptedGame(std::unique_ptr<scene::Content> content, platform::prefs::PrefStore& store,
               const scene::SessionOptions& options = {})
      : session_(std::make_unique<scene::GameSession>(std::move(content), store, options)),
        out_(std::tmpfile()),
        runner_(std::make_unique<app::ScriptRunner>(*session_, 1.0f / 60, out_)) {}
  ScriptedGame(const ScriptedGame&) = delete;
  ScriptedGame& operator=(const ScriptedGame&) = delete;
  ~ScriptedGame() {
    runner_.reset();
    session_.reset();
    if (out_) std::fclose(out_);
  }

  scene::GameSession& session() { return *session_; }
  app::ScriptRunner& runner() { return *runner_; }

  // The error of the first bad line, or empty.
  std::string Run(const std::string& script) {
    std::istringstream in(script);
    const platform::core::Status ran = runner_->Run(in);
    return ran ? "" : ran.error().Text();
  }
  // What one printing command printed, or the error of its line.
  std::string Printed(const std::string& command) {
    std::fflush(out_);
    const long start = std::ftell(out_);
    if (const std::string error = Run(command + "\n"); !error.empty()) return error;
    std::fflush(out_);
    std::fseek(out_, start, SEEK_SET);
    std::string line;
    for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) line += static_cast<char>(c);
    std::fseek(out_, 0, SEEK_END);
    return line;
  }
  // Every line printed so far. A `ui` line runs to many kilobytes: whole lines, whatever their
  // length.
  std::vector<std::string> Lines() {
    std::fflush(out_);
    std::rewind(out_);
    std::vector<std::string> lines;
    std::string line;
    for (int c; (c = std::fgetc(out_)) != EOF;) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    std::fseek(out_, 0, SEEK_END);
    return lines;
  }
  std::string LastPrinted() {
    const std::vector<std::string> lines = Lines();
    return lines.empty() ? "" : lines.back();
  }

 private:
  std::unique_ptr<scene::GameSession> session_;
  std::FILE* out_;
  std::unique_ptr<app::ScriptRunner> runner_;
};

}  // namespace test_support
