/*
 * Gathers inputs and frames as text lines in pending_ and writes them to a file descriptor. Frames
 * at the header's dt are only counted in run_; WriteRun turns the count into one 'frames N' line
 * and has to run before another line is added, or the file would lose the order of play. Flush
 * empties pending_, and the destructor adds the end line before it closes the file.
 */
#include "app/Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Fnv1a.h"
#include "platform/core/Log.h"

namespace app {

namespace {
constexpr auto kFlushEvery = std::chrono::milliseconds(500);
}

platform::core::Result<std::unique_ptr<Recorder>> Recorder::Open(const std::string& path,
                                                                 const RecordingHeader& header) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return platform::core::Error{std::strerror(errno)}.Within("cannot write the recording '" +
                                                              path + "'");
  }
  std::unique_ptr<Recorder> recorder(new Recorder(fd, header.dt));
  recorder->pending_ = HeaderText(header);
  recorder->Flush();
  return recorder;
}

Recorder::Recorder(int fd, float dt)
    : fd_(fd), dt_(dt), flushed_(std::chrono::steady_clock::now()) {}

Recorder::~Recorder() {
  WriteRun();
  pending_ += "end " + std::to_string(frames_) + " " +
              platform::core::Fnv1a::Hex(final_fingerprint_) + "\n";
  Flush();
  ::close(fd_);
}

void Recorder::WriteRun() {
  if (run_ == 0) return;
  pending_ += "frames " + std::to_string(run_) + "\n";
  run_ = 0;
}

// Three frames at the header's dt and then a touch give 'frames 3' followed by the touch line.
void Recorder::Input(const std::string& line) {
  WriteRun();
  pending_ += line;
  pending_ += '\n';
}

void Recorder::Frame(float dt, std::uint64_t fingerprint) {
  if (dt == dt_) {
    ++run_;
  } else {
    WriteRun();
    // Numbered before ++frames_: the first frame is 0, and the parser refuses any other number.
    pending_ += "frame " + std::to_string(frames_) + " " + ExactFloat(dt) + "\n";
  }
  ++frames_;
  final_fingerprint_ = fingerprint;
  if (frames_ % kFingerprintEvery == 0) {
    WriteRun();
    pending_ += "fingerprint " + std::to_string(frames_) + " " +
                platform::core::Fnv1a::Hex(fingerprint) + "\n";
    Flush();
  } else if (std::chrono::steady_clock::now() - flushed_ >= kFlushEvery) {
    Flush();
  }
}

void Recorder::Flush() {
  WriteRun();
  flushed_ = std::chrono::steady_clock::now();
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t wrote = ::write(fd_, pending_.data() + done, pending_.size() - done);
    // An interrupted write took nothing, so the same bytes are tried again.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // Logged once, though later flushes still try to write.
      if (!failed_) {
        platform::core::Log::Error(std::string("the recording could not be written: ") +
                                   std::strerror(errno));
      }
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  pending_.clear();
}

}  // namespace app
