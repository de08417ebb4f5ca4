#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/prefs/PrefStore.h"

namespace platform::prefs::test_support {

/// What happens when a frame ends, given the store the frame wrote to. Empty means the frame
/// never gets there.
using EndOfFrame = std::function<void(PrefStore& store)>;

/// A forked child process; it is SIGKILLed and reaped at the latest on destruction.
class ChildProcess {
 public:
  /// Forks. The child runs `body` with the write end of the report pipe, then exits.
  explicit ChildProcess(const std::function<void(int report_fd)>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Blocks until the child reports; returns its byte, or '\0' if the child went away first.
  char WaitForReport();

  /// Kills the child with SIGKILL and reaps it. Returns true when SIGKILL is what ended it.
  bool Kill();

 private:
  pid_t pid_ = -1;
  int report_fd_ = -1;
};

/// The key of slot `index` of a test frame.
std::string FrameKey(int index);

/// Child side. Opens the store at `path`, sets `key_count` frame keys to `value` in one frame,
/// runs `end_of_frame` (if any), reports 'R' on `report_fd` and waits to be killed. Reports 'E'
/// instead when the store is not backed by the file.
[[noreturn]] void WriteOneFrameThenWait(const std::filesystem::path& path, int key_count, int value,
                                        const EndOfFrame& end_of_frame, int report_fd);

/// Child side. Frame after frame, sets `key_count` frame keys to the frame number (counting on
/// from the stored one), runs `end_of_frame` and reports 'F'. Never returns.
[[noreturn]] void WriteFramesForever(const std::filesystem::path& path, int key_count,
                                     const EndOfFrame& end_of_frame, int report_fd);

}  // namespace platform::prefs::test_support
