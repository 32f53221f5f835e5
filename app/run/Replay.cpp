/*
 * Stores a run's input events and pauses as checksummed text and plays them back at the same
 * frames. While recording, ReplayRecorder appends events stamped with the world's frame counter to
 * a Replay; SaveReplay formats and writes it, LoadReplay reads and checks it, and PlayReplayInto
 * feeds it to the world's input. Writer and reader must agree on header order, event words and the
 * bytes the checksum covers, so change them together. Events must stay in frame order, because
 * playback walks them with a cursor that moves forward.
 */
#include "app/run/Replay.h"

#include "engine/core/World.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

namespace app {

namespace {

// First line of the file: FormatReplay writes it and ParseReplay refuses text that does not begin
// with it, so changing it makes existing recordings unreadable.
constexpr std::string_view kMagic = "march-fire-replay 1";

// FNV-1a, 64 bits: a fingerprint and a checksum, not a defence against forgery.
class Fnv64 {
 public:
  // Several calls hash the same as one call with the pieces joined, so callers that need
  // boundaries must add separators. The cast keeps bytes of 0x80 and above from being
  // sign-extended into the upper bits.
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      value ^= static_cast<uint8_t>(c);
      value *= 1099511628211ull;
    }
  }
  // to_chars drops leading zeros, so they are put back: 0xab becomes fourteen zeros and "ab". A
  // 64-bit value needs at most 16 hex digits, so the conversion cannot run out of room.
  std::string Hex() const {
    char text[17];
    const auto [end, error] = std::to_chars(text, text + 16, value, 16);
    (void)error;
    std::string digits(text, end);
    return std::string(16 - digits.size(), '0') + digits;
  }

 private:
  uint64_t value = 14695981039346656037ull;
};

// ReadEvent matches against these same words, so they must stay distinct and free of spaces, at
// which Words splits.
std::string_view KindName(engine::InputEvent::Kind kind) {
  switch (kind) {
    case engine::InputEvent::Kind::PointerDown: return "down";
    case engine::InputEvent::Kind::PointerMove: return "move";
    case engine::InputEvent::Kind::PointerUp: return "up";
    case engine::InputEvent::Kind::KeyDown: return "key-down";
    case engine::InputEvent::Kind::KeyUp: return "key-up";
    case engine::InputEvent::Kind::Resize: return "size";
  }
  return "?";
}

// Shortest text that reads back as the same float.
std::string FloatText(float value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof(text), value);
  (void)error;
  return std::string(text, end);
}

// Gives lines such as "120 down 0.5 0.25", "12 key-down 5", "40 size 1280 720" or "300 pause 1";
// ReadEvent is the inverse and checks the exact number of words.
std::string EventLine(const ReplayEvent& event) {
  std::string line = std::to_string(event.frame) + ' ';
  if (event.kind == ReplayEvent::Kind::Pause) return line + "pause " + (event.paused ? "1" : "0");
  const engine::InputEvent& input = event.input;
  line += KindName(input.kind);
  switch (input.kind) {
    case engine::InputEvent::Kind::PointerDown:
    case engine::InputEvent::Kind::PointerMove:
    case engine::InputEvent::Kind::PointerUp:
      return line + ' ' + FloatText(input.position.x) + ' ' + FloatText(input.position.y);
    case engine::InputEvent::Kind::KeyDown:
    case engine::InputEvent::Kind::KeyUp:
      // The key is stored as its enum number, so renumbering KeyCode would change what existing
      // recordings mean.
      return line + ' ' + std::to_string(static_cast<int>(input.key));
    case engine::InputEvent::Kind::Resize:
      return line + ' ' + std::to_string(input.width) + ' ' + std::to_string(input.height);
  }
  return line;
}

// The words of a line, split at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into `line` and must not outlive its text. Empty words are kept: a doubled
  // space gives an extra one, which makes the callers' word counts fail.
  std::vector<std::string_view> words;
  size_t start = 0;
  // With `<=`, a trailing space still yields a last empty word: "a " gives "a" and "".
  while (start <= line.size()) {
    const size_t space = line.find(' ', start);
    const size_t end = space == std::string_view::npos ? line.size() : space;
    words.push_back(line.substr(start, end - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return words;
}

// Succeeds when the whole word is one number that fits T: "12x", "+5" and the empty word fail.
// `value` may have been written even then, as "12x" leaves 12 in it.
template <class T>
bool ReadNumber(std::string_view word, T& value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return !word.empty() && error == std::errc() && end == word.data() + word.size();
}

// from_chars also accepts "inf" and "nan", which are no usable positions.
bool ReadFloat(std::string_view word, float& value) { return ReadNumber(word, value) && std::isfinite(value); }

bool ReadFlag(std::string_view word, bool& value) {
  if (word != "0" && word != "1") return false;
  value = word == "1";
  return true;
}

// Fills `event` as it goes, so its content counts only when the result is true. Frames start at 1,
// so 0 and negative numbers are refused.
bool ReadEvent(const std::vector<std::string_view>& words, ReplayEvent& event) {
  if (words.size() < 2 || !ReadNumber(words[0], event.frame) || event.frame < 1) return false;
  const std::string_view kind = words[1];
  if (kind == "pause") {
    event.kind = ReplayEvent::Kind::Pause;
    return words.size() == 3 && ReadFlag(words[2], event.paused);
  }
  event.kind = ReplayEvent::Kind::Input;
  engine::InputEvent& input = event.input;
  using Kind = engine::InputEvent::Kind;
  for (const Kind pointer : {Kind::PointerDown, Kind::PointerMove, Kind::PointerUp}) {
    if (kind != KindName(pointer)) continue;
    input.kind = pointer;
    return words.size() == 4 && ReadFloat(words[2], input.position.x) && ReadFloat(words[3], input.position.y);
  }
  for (const Kind key : {Kind::KeyDown, Kind::KeyUp}) {
    if (kind != KindName(key)) continue;
    input.kind = key;
    int code = 0;
    if (words.size() != 3 || !ReadNumber(words[2], code)) return false;
    // Checked before the cast, so that no number outside the key range becomes a KeyCode; 0 and
    // Count itself are refused too.
    if (code <= 0 || code >= static_cast<int>(engine::KeyCode::Count)) return false;
    input.key = static_cast<engine::KeyCode>(code);
    return true;
  }
  if (kind == KindName(Kind::Resize)) {
    input.kind = Kind::Resize;
    return words.size() == 4 && ReadNumber(words[2], input.width) && ReadNumber(words[3], input.height) &&
           input.width > 0 && input.height > 0;
  }
  return false;
}

}  // namespace

std::string ContentFingerprint(const std::filesystem::path& contentRoot) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // Linked folders count as what they hold: the content may be assembled from links.
  const auto walk = std::filesystem::directory_options::follow_directory_symlink;
  for (std::filesystem::recursive_directory_iterator it(contentRoot, walk, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  // Sorted by name, so the order the file system lists them in does not count.
  std::vector<std::pair<std::string, std::filesystem::path>> named;
  for (const std::filesystem::path& file : files) {
    // The generic form uses forward slashes, so the platform's own separator does not enter the
    // hash.
    named.emplace_back(std::filesystem::relative(file, contentRoot, error).generic_string(), file);
  }
  std::sort(named.begin(), named.end());
  Fnv64 hash;
  for (const auto& [name, file] : named) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    hash.Add(name);
    // The zero byte ends the name, and the size tells where the content stops. Without them, file
    // "a" holding "bc" and file "ab" holding "c" would feed the hash the same bytes. The explicit
    // length is needed because "\0" alone would convert to an empty view.
    hash.Add(std::string_view("\0", 1));
    hash.Add(std::to_string(bytes.size()));
    hash.Add(std::string_view("\0", 1));
    hash.Add(bytes);
  }
  return hash.Hex();
}

// The header lines must keep the order of the `header` array in ParseReplay, which reads them by
// position.
std::string FormatReplay(const Replay& replay) {
  std::string body;
  body += std::string(kMagic) + '\n';
  body += "seed " + std::to_string(replay.seed) + '\n';
  body += std::string("windowed ") + (replay.windowed ? "1" : "0") + '\n';
  body += std::string("autoplay ") + (replay.autoplay ? "1" : "0") + '\n';
  // Must already hold a fingerprint of 16 lowercase hex digits, or ParseReplay will refuse the
  // file.
  body += "content " + replay.content + '\n';
  body += "frames " + std::to_string(replay.frames) + '\n';
  body += "levels " + std::to_string(replay.levels) + '\n';
  body += "clock " + std::to_string(replay.clockStart) + '\n';
  body += "utc-offset " + std::to_string(replay.utcOffset) + '\n';
  body += "events " + std::to_string(replay.events.size()) + '\n';
  for (const ReplayEvent& event : replay.events) body += EventLine(event) + '\n';
  Fnv64 checksum;
  checksum.Add(body);
  return body + "end " + checksum.Hex() + '\n';
}

// Checks from the outside in: first line, end line, checksum, header, then events. `replay` is
// reset first and may be partly filled when the result is false, so use it only on true.
bool ParseReplay(std::string_view text, Replay& replay, std::string& error) {
  replay = {};
  if (text.substr(0, kMagic.size()) != kMagic) {
    error = "not a March Fire replay (it does not start with \"" + std::string(kMagic) + "\")";
    return false;
  }
  // The end line closes the file; without it the recording was cut short.
  const size_t endAt = text.rfind("\nend ");
  if (endAt == std::string_view::npos || text.back() != '\n') {
    error = "the replay is truncated (its end line is missing)";
    return false;
  }
  // The body keeps the newline before "end", since FormatReplay hashed it too. The stored digits
  // start after the 5 characters of "\nend " and stop before the final newline, hence 6 in the
  // length; the check above guarantees that those 6 are there.
  const std::string_view body = text.substr(0, endAt + 1);
  const std::string_view stored = text.substr(endAt + 5, text.size() - endAt - 6);
  Fnv64 checksum;
  checksum.Add(body);
  if (stored != checksum.Hex()) {
    error = "the replay is damaged (its checksum is " + std::string(stored) + ", its contents give " + checksum.Hex() +
            ")";
    return false;
  }

  std::vector<std::string_view> lines;
  // The body ends with a newline, so find succeeds for every line and the loop stops exactly at
  // the end.
  for (size_t start = 0; start < body.size();) {
    const size_t newline = body.find('\n', start);
    lines.push_back(body.substr(start, newline - start));
    start = newline + 1;
  }
  // Takes a zero-based index and reports it counted from 1, as text editors do.
  const auto fail = [&error](size_t index, const std::string& why) {
    error = "line " + std::to_string(index + 1) + ": " + why;
    return false;
  };
  // The position in this array selects the case in the switch below, so a new field needs its
  // place here, its case and its line in FormatReplay.
  const char* header[] = {"seed", "windowed", "autoplay", "content", "frames", "levels", "clock", "utc-offset", "events"};
  constexpr size_t kHeaderLines = 1 + std::size(header);
  if (lines.size() < kHeaderLines) return fail(lines.size(), "the header is incomplete");
  size_t eventCount = 0;
  for (size_t i = 0; i < std::size(header); ++i) {
    const size_t index = i + 1;
    const std::vector<std::string_view> words = Words(lines[index]);
    if (words.size() != 2 || words[0] != header[i]) {
      return fail(index, "expected \"" + std::string(header[i]) + " VALUE\", found \"" + std::string(lines[index]) + "\"");
    }
    const std::string_view value = words[1];
    bool ok = true;
    switch (i) {
      case 0: ok = ReadNumber(value, replay.seed); break;
      case 1: ok = ReadFlag(value, replay.windowed); break;
      case 2: ok = ReadFlag(value, replay.autoplay); break;
      case 3:
        replay.content = std::string(value);
        ok = value.size() == 16 && value.find_first_not_of("0123456789abcdef") == std::string_view::npos;
        break;
      case 4: ok = ReadNumber(value, replay.frames) && replay.frames >= 0; break;
      case 5: ok = ReadNumber(value, replay.levels) && replay.levels >= 0; break;
      case 6: ok = ReadNumber(value, replay.clockStart); break;
      case 7: ok = ReadNumber(value, replay.utcOffset); break;
      case 8: ok = ReadNumber(value, eventCount); break;
    }
    if (!ok) return fail(index, "bad " + std::string(header[i]) + " value \"" + std::string(value) + "\"");
  }
  // The subtraction cannot wrap, as fewer lines than the header were refused above. Checking the
  // count before the reserve keeps a wrong number from asking for a huge allocation.
  if (lines.size() - kHeaderLines != eventCount) {
    return fail(lines.size(), "the header promises " + std::to_string(eventCount) + " events, the file holds " +
                                  std::to_string(lines.size() - kHeaderLines));
  }
  replay.events.reserve(eventCount);
  for (size_t index = kHeaderLines; index < lines.size(); ++index) {
    ReplayEvent event;
    if (!ReadEvent(Words(lines[index]), event)) return fail(index, "not an event: \"" + std::string(lines[index]) + "\"");
    // Equal frames are allowed, since several events may fall in one frame; a step back is refused
    // because playback never looks behind its cursor.
    if (!replay.events.empty() && event.frame < replay.events.back().frame) {
      return fail(index, "frame " + std::to_string(event.frame) + " comes after frame " +
                             std::to_string(replay.events.back().frame));
    }
    if (event.frame > replay.frames) {
      return fail(index, "frame " + std::to_string(event.frame) + " is past the run's " + std::to_string(replay.frames) +
                             " frames");
    }
    replay.events.push_back(event);
  }
  return true;
}

bool SaveReplay(const std::filesystem::path& file, const Replay& replay, std::string& error) {
  // Written beside and renamed over, so a failed write never leaves half a replay under the name.
  const std::filesystem::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write " + partial.string();
      return false;
    }
    out << FormatReplay(replay);
    // Pushes buffered bytes out now, so that a failed write shows in the stream's state before the
    // rename.
    out.flush();
    if (!out) {
      error = "cannot write " + partial.string() + " (disk full?)";
      return false;
    }
  }
  std::error_code renameError;
  // The block above has closed the stream by now. An existing file under the final name is
  // replaced here and stays untouched if an earlier step fails.
  std::filesystem::rename(partial, file, renameError);
  if (renameError) {
    error = "cannot rename " + partial.string() + " to " + file.string() + ": " + renameError.message();
    return false;
  }
  return true;
}

bool LoadReplay(const std::filesystem::path& file, Replay& replay, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": the file is missing or cannot be read";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!ParseReplay(text, replay, error)) {
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

void StartReplayClock(Replay& replay) {
  // One reading serves both fields, so the offset, daylight saving included, belongs to exactly
  // this moment.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  replay.clockStart = static_cast<int64_t>(now);
  replay.utcOffset = static_cast<int64_t>(local.tm_gmtoff);
}

std::tm ReplayLocalTime(const Replay& replay, double seconds) {
  // The recording's own offset, so a replay in another time zone reads the same hour.
  const std::time_t at =
      static_cast<std::time_t>(replay.clockStart + replay.utcOffset + static_cast<int64_t>(std::floor(seconds)));
  std::tm parts{};
  // The offset is already added, so the UTC conversion yields local time: a start of 0, an offset
  // of 3600 and 1.9 seconds give 3601, read as 01:00:01.
  gmtime_r(&at, &parts);
  return parts;
}

void ReplayRecorder::Attach(Replay& target) {
  replay = &target;
  engine::World& world = GetWorld();
  // The observer holds references to the world and the target, so both must stay alive until
  // OnDestroy removes it.
  world.GetInput().SetObserver([&world, &target](const engine::InputEvent& input) {
    ReplayEvent event;
    event.frame = world.GetTime().frameCount;
    event.input = input;
    target.events.push_back(event);
  });
}

void ReplayRecorder::OnApplicationPause(bool nowPaused) {
  // The start-up "in the foreground" call changes nothing and comes again on replay by itself.
  if (replay == nullptr || nowPaused == paused) return;
  paused = nowPaused;
  ReplayEvent event;
  event.frame = GetWorld().GetTime().frameCount;
  event.kind = ReplayEvent::Kind::Pause;
  event.paused = nowPaused;
  replay->events.push_back(event);
}

void ReplayRecorder::OnDestroy() {
  // Skipped when nothing was attached, so an observer set by someone else is left in place.
  if (replay != nullptr) GetWorld().GetInput().SetObserver({});
}

void PlayReplayInto(engine::World& world, const Replay& replay) {
  struct Cursor {
    size_t next = 0;
    bool paused = false;
  };
  // Shared ownership keeps the position alive after this function returns, and copies of the
  // closure advance the same one.
  auto cursor = std::make_shared<Cursor>();
  world.GetInput().SetFeed([&world, &replay, cursor] {
    const int64_t frame = world.GetTime().frameCount;
    std::vector<engine::InputEvent> due;
    // With `<=`, an event whose frame was passed without a call is delivered late; with `==` it
    // would hold the cursor and block everything after it.
    for (; cursor->next < replay.events.size() && replay.events[cursor->next].frame <= frame; ++cursor->next) {
      const ReplayEvent& event = replay.events[cursor->next];
      if (event.kind == ReplayEvent::Kind::Pause) {
        // When one frame holds several pause changes, the last one decides what is raised below.
        cursor->paused = event.paused;
      } else {
        due.push_back(event.input);
      }
    }
    // Raised every frame, so a window losing focus while it shows the replay
    // cannot pause the game the recording did not pause.
    world.RaiseApplicationPause(cursor->paused);
    return due;
  });
}

}  // namespace app
