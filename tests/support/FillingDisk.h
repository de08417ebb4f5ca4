#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace test_support {

struct ChildRun {
  int code = -1;    // the exit code, -1 when the child did not exit
  std::string err;  // what it printed on standard error
};

// Runs `body` in a child process whose files may not grow past `limit` bytes, as on a disk that
// is full but for those: a write past them fails ("File too large") instead of ending the child.
// Standard output goes nowhere; `body`'s result is the exit code.
inline ChildRun RunOnAFillingDisk(rlim_t limit, const std::function<int()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, "no pipe"};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit files{};
    getrlimit(RLIMIT_FSIZE, &files);
    files.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &files);
    const int code = body();
    std::fflush(nullptr);
    _exit(code);  // not the parent's atexit handlers
  }
  close(fds[1]);
  ChildRun run;
  char buffer[256];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, got);
  close(fds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.code = WEXITSTATUS(status);
  return run;
}

}  // namespace test_support
