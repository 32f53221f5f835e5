#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Logger;
}

namespace platform {

// Starts a program with one argument, without a shell, and tells when it has
// ended. The default one uses posix_spawnp; tests put a recorder in its place.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // The child's process id, or -1 (with the reason in `error`) when it could
  // not be started.
  virtual long Spawn(const std::string& program, const std::string& argument, std::string& error) = 0;
  // True once the child has ended and been reaped; never waits.
  virtual bool TryReap(long pid) = 0;
};

// posix_spawnp + waitpid(WNOHANG).
class PosixProcessLauncher : public ProcessLauncher {
 public:
  long Spawn(const std::string& program, const std::string& argument, std::string& error) override;
  bool TryReap(long pid) override;
};

// Opens web pages in the desktop's browser through `xdg-open`. Only http://
// and https:// addresses are handed on: anything else (file paths, other
// schemes, text with spaces or control characters) is refused, so a setting
// can never make the desktop open a local file or run a handler. Without a
// display (headless runs) the address is logged instead.
class BrowserOpener {
 public:
  static constexpr const char* kOpenerProgram = "xdg-open";

  // `launcher` null: PosixProcessLauncher. `hasDisplay` empty: a display is
  // there when DISPLAY or WAYLAND_DISPLAY is set.
  explicit BrowserOpener(engine::Logger& log, std::unique_ptr<ProcessLauncher> launcher = nullptr,
                         std::function<bool()> hasDisplay = {});
  ~BrowserOpener();
  BrowserOpener(const BrowserOpener&) = delete;
  BrowserOpener& operator=(const BrowserOpener&) = delete;

  // True when the opener was started, or, without a display, the address
  // was logged. False (with a warning) for a refused address or a failed start.
  bool Open(const std::string& address);
  // Reaps openers that have ended; cheap, call it every frame or so. Open
  // calls it too.
  void ReapFinished();
  // Openers started and not reaped yet.
  size_t RunningChildren() const { return children.size(); }

  // An http:// or https:// address (scheme in any case) with something after
  // the scheme, and no spaces or control characters.
  static bool IsWebAddress(std::string_view address);

 private:
  engine::Logger& log;
  std::unique_ptr<ProcessLauncher> launcher;
  std::function<bool()> hasDisplay;
  std::vector<long> children;
};

}  // namespace platform
