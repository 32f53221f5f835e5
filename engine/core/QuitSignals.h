#pragma once

namespace engine {

// SIGINT and SIGTERM become a quit request that the run loop reads between
// frames, so the game closes through the normal quit path (components hear
// OnApplicationQuit and save) instead of dying in the middle of a frame or a
// save. Signals belong to the process, not to a World: this is the one
// process-wide flag, set only by the handler.
class QuitSignals {
 public:
  // Installs the handlers (idempotent) and clears any earlier request.
  static void Install();
  // Puts the default handlers back (tests).
  static void Restore();
  // A quit signal arrived since Install.
  static bool Requested();
  // The signal that asked for the quit (0 for none), for the exit message.
  static int Signal();
};

}  // namespace engine
