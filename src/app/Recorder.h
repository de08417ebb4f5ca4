#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Recording.h"
#include "platform/core/Result.h"

namespace app {

// Writes a session as it is played (--record): the header, then every input and frame in the
// order the game saw them, and the fingerprint every kFingerprintEvery frames. Lines are kept
// until a flush writes them whole, at least once a second, on every fingerprint and at the end,
// so a session killed outright keeps all but its last moment and never half a line.
class Recorder {
 public:
  // Creates (or replaces) the file at `path` and writes the header. Fails with the system's
  // reason.
  static platform::core::Result<std::unique_ptr<Recorder>> Open(const std::string& path,
                                                                const RecordingHeader& header);
  // Writes the `end` line and flushes.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // A line for the next frame: a script command or a window's input.
  void Input(const std::string& line);
  // A frame of `dt` seconds has been played; `fingerprint` is the session's after it.
  void Frame(float dt, std::uint64_t fingerprint);
  // The session ends with this fingerprint: the next destruction writes it as `end`.
  void SetFinalFingerprint(std::uint64_t fingerprint) { final_fingerprint_ = fingerprint; }
  // Writes every line kept so far.
  void Flush();

  std::int64_t frames() const { return frames_; }

 private:
  Recorder(int fd, float dt);
  void WriteRun();

  int fd_;
  float dt_;
  std::string pending_;
  std::int64_t frames_ = 0;
  std::int64_t run_ = 0;  // frames at the header's dt not written yet
  std::uint64_t final_fingerprint_ = 0;
  std::chrono::steady_clock::time_point flushed_;
  bool failed_ = false;
};

}  // namespace app
