/*
 * Hands web addresses to the desktop's opener program as child processes and cleans up after them.
 * Open first reaps finished children, then checks the address, then the display, and only then
 * spawns; the new pid joins the children list. ReapFinished drops a pid once the launcher's
 * TryReap reports it gone, so it has to be called regularly or ended openers stay behind as
 * zombies.
 */
#include "platform/browser/BrowserOpener.h"

#include "engine/log/Logger.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

long PosixProcessLauncher::Spawn(const std::string& program, const std::string& argument, std::string& error) {
  std::string programCopy = program;
  std::string argumentCopy = argument;
  // argv wants writable char pointers, which the const parameters cannot give, hence the local
  // copies. The list must end with a null pointer.
  char* argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
  pid_t pid = -1;
  // posix_spawnp searches PATH and returns the error number itself instead of setting errno, so
  // strerror gets the result.
  const int result = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (result != 0) {
    error = std::strerror(result);
    return -1;
  }
  return static_cast<long>(pid);
}

bool PosixProcessLauncher::TryReap(long pid) {
  int status = 0;
  // WNOHANG makes waitpid return 0 at once while the child still runs.
  const pid_t done = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  // -1: not our child any more (someone else reaped it); nothing to wait for.
  return done != 0;
}

namespace {

bool DisplayFromEnvironment() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

BrowserOpener::BrowserOpener(engine::Logger& log, std::unique_ptr<ProcessLauncher> launcher,
                             std::function<bool()> hasDisplay)
    : log(log),
      launcher(launcher != nullptr ? std::move(launcher) : std::make_unique<PosixProcessLauncher>()),
      hasDisplay(hasDisplay ? std::move(hasDisplay) : std::function<bool()>(&DisplayFromEnvironment)) {}

// Openers still running are left alone: waiting here would stall the quit.
BrowserOpener::~BrowserOpener() { ReapFinished(); }

bool BrowserOpener::IsWebAddress(std::string_view address) {
  std::string_view rest;
  if (StartsWithNoCase(address, "https://")) {
    rest = address.substr(8);
  } else if (StartsWithNoCase(address, "http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  return std::none_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

bool BrowserOpener::Open(const std::string& address) {
  ReapFinished();
  if (!IsWebAddress(address)) {
    log.Warning("Browser: refused to open \"{}\": only http:// and https:// addresses are opened", address);
    return false;
  }
  if (!hasDisplay()) {
    log.Info("Browser: no display; the page is {}", address);
    return true;
  }
  std::string error;
  const long pid = launcher->Spawn(kOpenerProgram, address, error);
  if (pid < 0) {
    log.Warning("Browser: could not start {} for {}: {}", kOpenerProgram, address, error);
    return false;
  }
  // Kept so that a later ReapFinished can collect it.
  children.push_back(pid);
  log.Info("Browser: opening {}", address);
  return true;
}

void BrowserOpener::ReapFinished() {
  std::erase_if(children, [this](long pid) { return launcher->TryReap(pid); });
}

}  // namespace platform
