/*
 * Keeps one atomic number that tells whether a close was requested and by what: 0 for no request,
 * kWindow for the window, otherwise the signal. The handler and RequestClose write it, and the
 * other functions poll it.
 */
#include "app/CloseRequest.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace app {
namespace {

constexpr int kWindow = -1;
// Set from a signal handler: a lock-free atomic is the only thing it may touch.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signal) { requested.store(signal); }

}  // namespace

void CatchCloseSignals() {
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    ::sigaction(signal, &action, nullptr);
  }
}

void RequestClose() {
  int none = 0;
  // Takes effect only while nothing was requested, so a signal that came first keeps its number
  // for EndAsSignalled.
  requested.compare_exchange_strong(none, kWindow);
}

bool CloseRequested() { return requested.load() != 0; }

int CloseSignal() {
  const int signal = requested.load();
  return signal == kWindow ? 0 : signal;
}

void EndAsSignalled() {
  const int signal = CloseSignal();
  if (signal == 0) return;
  // With OnSignal still installed, the raise would merely store the number again and the process
  // would live on.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void StopIfCloseRequested() {
  if (CloseRequested()) throw RunClosed{};
}

}  // namespace app
