#include "engine/core/QuitSignals.h"

#include <csignal>
#include <signal.h>

namespace engine {

namespace {

volatile std::sig_atomic_t quitSignal = 0;

extern "C" void OnQuitSignal(int signal) {
  // A second signal while the first is being handled ends the process the
  // ordinary way, so a stuck save can still be interrupted.
  if (quitSignal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  quitSignal = signal;
}

}  // namespace

void QuitSignals::Install() {
  quitSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void QuitSignals::Restore() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  quitSignal = 0;
}

bool QuitSignals::Requested() { return quitSignal != 0; }

int QuitSignals::Signal() { return static_cast<int>(quitSignal); }

}  // namespace engine
