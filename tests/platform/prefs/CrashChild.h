#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/prefs/PrefStore.h"

namespace platform::prefs::test_support {

/// Whether the child's frame gets to its end (where the scene commits the store) before the
/// child waits to be killed.
enum class FrameEnd { kNever, kReached };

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

/// Child side. Opens the store at `path` and runs a scene whose one component sets `key_count`
/// frame keys to `value` in its Update. With FrameEnd::kNever it reports 'R' on `report_fd` from
/// inside that Update and waits to be killed there; with kReached it reports once the frame is
/// over. Reports 'E' instead when the store is refused or not backed by the file.
[[noreturn]] void WriteOneFrameThenWait(const std::filesystem::path& path, int key_count, int value,
                                        FrameEnd frame_end, int report_fd);

/// Child side. Frame after frame of a scene, sets `key_count` frame keys to the frame number
/// (counting on from the stored one) and reports 'F' after each frame. Never returns.
[[noreturn]] void WriteFramesForever(const std::filesystem::path& path, int key_count,
                                     int report_fd);

}  // namespace platform::prefs::test_support
