/*
 * Runs code in a forked child that sends one-byte reports through a pipe, so that a test can kill
 * it at a known point. The parent side waits for a byte, kills and reaps. The child side opens the
 * store, attaches it to a scene's commit system and steps frames whose component writes the keys.
 * The order of report and step tells the parent what may be on disk: a byte sent inside Update
 * precedes the frame's commit, one sent after Step follows it.
 */
#include "CrashChild.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Scene.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace platform::prefs::test_support {
namespace {

void Report(int report_fd, char code) {
  if (write(report_fd, &code, 1) != 1) _exit(3);
}

[[noreturn]] void WaitForKill() {
  // pause returns after a handled signal, so the loop is what keeps this from returning.
  for (;;) pause();
}

// Saves the way game code does: SetInt calls from an Update, committed by the scene.
class FrameWriter : public core::Behaviour<FrameWriter> {
 public:
  FrameWriter(PrefStore* store, int key_count, std::function<void()> after_writes)
      : store_(store), key_count_(key_count), after_writes_(std::move(after_writes)) {}
  int value = 0;

 protected:
  void Update() override {
    for (int i = 0; i < key_count_; ++i) store_->SetInt(FrameKey(i), value);
    if (after_writes_) after_writes_();
  }

 private:
  PrefStore* store_;
  int key_count_;
  std::function<void()> after_writes_;
};

std::unique_ptr<PrefStore> OpenOrReport(const std::filesystem::path& path, int report_fd) {
  std::unique_ptr<PrefStore> store = SqlitePrefStore::Open(path).value();
  // A store that is not backed by the file would make the test's later look at the file
  // meaningless, so the child reports 'E' and holds still.
  if (!store || !store->IsPersistent()) {
    Report(report_fd, 'E');
    WaitForKill();
  }
  return store;
}

constexpr float kFrameTime = 1.0f / 60.0f;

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
  // The child must hold the only write end: once it dies, read then returns 0 and WaitForReport
  // gives '\0' instead of blocking forever.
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
  // With the pid forgotten, a second call or the destructor cannot signal an unrelated process
  // that has been given the same number.
  pid_ = -1;
  return reaped > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Index 3 gives "KRU_merge_3_level".
std::string FrameKey(int index) { return "KRU_merge_" + std::to_string(index) + "_level"; }

void WriteOneFrameThenWait(const std::filesystem::path& path, int key_count, int value,
                           FrameEnd frame_end, int report_fd) {
  const std::unique_ptr<PrefStore> store = OpenOrReport(path, report_fd);
  core::Scene scene;
  scene.Service<PrefsCommitSystem>().Attach(store.get());
  std::function<void()> mid_frame;
  if (frame_end == FrameEnd::kNever) {
    mid_frame = [report_fd] {
      Report(report_fd, 'R');
      WaitForKill();
    };
  }
  scene.CreateObject("Writer").AddComponent<FrameWriter>(store.get(), key_count, mid_frame).value =
      value;
  scene.Step(kFrameTime);
  Report(report_fd, 'R');
  WaitForKill();
}

void WriteFramesForever(const std::filesystem::path& path, int key_count, int report_fd) {
  const std::unique_ptr<PrefStore> store = OpenOrReport(path, report_fd);
  core::Scene scene;
  scene.Service<PrefsCommitSystem>().Attach(store.get());
  auto& writer = scene.CreateObject("Writer").AddComponent<FrameWriter>(store.get(), key_count,
                                                                        std::function<void()>{});
  // Counting on from the stored number keeps frames growing over several runs on one file: after a
  // stored 12 the first frame here writes 13.
  for (int frame = store->GetInt(FrameKey(0)) + 1;; ++frame) {
    writer.value = frame;
    scene.Step(kFrameTime);
    Report(report_fd, 'F');
  }
}

}  // namespace platform::prefs::test_support
