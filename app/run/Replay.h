#pragma once

#include "engine/core/Component.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One thing that reached the game from outside at a frame: an input event as
// the frame's input sample applied it, or the application going to the
// background and back (focus lost, minimised).
struct ReplayEvent {
  enum class Kind : uint8_t { Input, Pause };
  int64_t frame = 0;  // the frame whose input sample applied it (the first frame is 1)
  Kind kind = Kind::Input;
  engine::InputEvent input;
  bool paused = false;
};

// A recorded run: everything the game needs to play the same frames again.
// A recording starts from a new player record, so its replay does too.
struct Replay {
  uint64_t seed = 1;
  bool windowed = false;  // recorded in a window (the ads wait for the player there)
  bool autoplay = false;  // the bot played; its input is among the events
  std::string content;    // ContentFingerprint of the content it was recorded with
  int64_t frames = 0;     // frames the run lasted
  int levels = 0;         // levels it finished
  // The local clock the run started at (seconds since the epoch, and the
  // offset from UTC): the game's clock readings (the time of day in the
  // analytics events, the day for the session count) come from it.
  int64_t clockStart = 0;
  int64_t utcOffset = 0;
  std::vector<ReplayEvent> events;
};

// Sets the clock of a new recording to now, here.
void StartReplayClock(Replay& replay);
// The local date and time `seconds` into the recorded run.
std::tm ReplayLocalTime(const Replay& replay, double seconds);

// A hash of every file under the content folder (names and bytes), as
// 16 hex digits: two folders with the same fingerprint play the same.
std::string ContentFingerprint(const std::filesystem::path& contentRoot);

// The replay file: a text header, one line per event, and an end line with a
// checksum of everything above it, so a cut or damaged file is told apart
// from a good one.
std::string FormatReplay(const Replay& replay);
// False with the reason (and the line) when the text is not a whole, intact replay.
bool ParseReplay(std::string_view text, Replay& replay, std::string& error);
bool SaveReplay(const std::filesystem::path& file, const Replay& replay, std::string& error);
bool LoadReplay(const std::filesystem::path& file, Replay& replay, std::string& error);

// Keeps every input event and pause of a run in `replay` (which must outlive
// it). Sits on a node of its own from the first frame.
class ReplayRecorder : public engine::Component {
 public:
  void Attach(Replay& target);

 protected:
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  Replay* replay = nullptr;
  bool paused = false;
};

// Feeds a recorded run's events to the World's input at their frames (and
// its pauses to the World), instead of whatever the window or anyone else
// injects. `replay` must outlive the World's input feed.
void PlayReplayInto(engine::World& world, const Replay& replay);

}  // namespace app
