#include "CrashChild.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/prefs/SqlitePrefStore.h"

namespace platform::prefs::test_support {
namespace {

void Report(int report_fd, char code) {
  if (write(report_fd, &code, 1) != 1) _exit(3);
}

[[noreturn]] void WaitForKill() {
  for (;;) pause();
}

}  // namespace

ChildProcess::ChildProcess(const std::function<void(int report_fd)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    try {
      body(fds[1]);
    } catch (...) {
      Report(fds[1], 'E');
    }
    // _exit: the child must not run the parent's atexit handlers or flush its buffers.
    _exit(0);
  }
  close(fds[1]);
  report_fd_ = fds[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) Kill();
  if (report_fd_ >= 0) close(report_fd_);
}

char ChildProcess::WaitForReport() {
  char code = '\0';
  if (report_fd_ < 0 || read(report_fd_, &code, 1) != 1) return '\0';
  return code;
}

bool ChildProcess::Kill() {
  if (pid_ <= 0) return false;
  kill(pid_, SIGKILL);
  int status = 0;
  const pid_t reaped = waitpid(pid_, &status, 0);
  pid_ = -1;
  return reaped > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string FrameKey(int index) { return "KRU_merge_" + std::to_string(index) + "_level"; }

void WriteOneFrameThenWait(const std::filesystem::path& path, int key_count, int value,
                           const EndOfFrame& end_of_frame, int report_fd) {
  const std::unique_ptr<PrefStore> store = SqlitePrefStore::Open(path);
  if (!store->IsPersistent()) {
    Report(report_fd, 'E');
    WaitForKill();
  }
  for (int i = 0; i < key_count; ++i) store->SetInt(FrameKey(i), value);
  if (end_of_frame) end_of_frame(*store);
  Report(report_fd, 'R');
  WaitForKill();
}

void WriteFramesForever(const std::filesystem::path& path, int key_count,
                        const EndOfFrame& end_of_frame, int report_fd) {
  const std::unique_ptr<PrefStore> store = SqlitePrefStore::Open(path);
  if (!store->IsPersistent()) {
    Report(report_fd, 'E');
    WaitForKill();
  }
  for (int frame = store->GetInt(FrameKey(0)) + 1;; ++frame) {
    for (int i = 0; i < key_count; ++i) store->SetInt(FrameKey(i), frame);
    if (end_of_frame) end_of_frame(*store);
    Report(report_fd, 'F');
  }
}

}  // namespace platform::prefs::test_support
