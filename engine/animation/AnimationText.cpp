/*
 * Turns animation text into an AnimatorController, or into a list of errors. ParseAnimationText
 * cuts the text at newlines and hands each line to one Reader, which splits it into tokens. Clip
 * and key lines take effect as they arrive and gather in the open clip. The other known kinds are
 * queued and replayed by Finish, because they refer to clips by name. Reading goes on after an
 * error so that one run can report several, and the controller reaches the result only when there
 * were none.
 */
#include "engine/animation/AnimationText.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// The tokens are views into the line, so they last only as long as its characters do. A '#' cuts
// the line wherever it stands, even inside a token: "Run#2" gives "Run". Counting '\r' as a blank
// lets files with CRLF line ends read the same.
std::vector<std::string_view> Tokens(std::string_view line) {
  const size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The whole token has to be a number: "1.5x" stops from_chars before the end and is refused, as
// are "inf" and "nan", which from_chars itself accepts. from_chars ignores the locale, so the
// decimal sign is a point on every machine.
std::optional<float> Number(std::string_view text) {
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Clip keys wait until the whole text is read: a state may only name a clip
// whose keys are all in.
struct PendingClip {
  AnimationClip clip;
  // Where the clip line stood, for an error that shows up only when the clip is closed.
  int line = 0;
};

class Reader {
 public:
  Reader(std::string_view source, AnimationTextResult& result) : source(source), result(result) {}

  void Line(int number, std::string_view text) {
    lineNumber = number;
    const std::vector<std::string_view> t = Tokens(text);
    if (t.empty()) return;
    const std::string_view word = t[0];
    if (word == "clip") return Clip(t);
    if (word == "position" || word == "rotation" || word == "scale") return Key(t);
    if (word == "state" || word == "event" || word == "transition" || word == "default") {
      // Closing the clip here means a key line after a state line no longer belongs to any clip
      // and is an error.
      FlushClip();
      later.push_back({number, std::string(text)});
      return;
    }
    Fail(fmt::format("unknown line kind '{}'", word));
  }

  // Must run once after the last line: it closes the clip still open and replays the queue. As the
  // replay keeps file order, an event, transition or default line has to come after the states it
  // names.
  void Finish() {
    FlushClip();
    // States, events and transitions in file order, now that every clip exists.
    for (const auto& [number, text] : later) {
      // Errors found during the replay then carry the line's own number.
      lineNumber = number;
      const std::vector<std::string_view> t = Tokens(text);
      if (t[0] == "state") State(t);
      else if (t[0] == "event") Event(t);
      else if (t[0] == "transition") Transition(t);
      else Default(t);
    }
    // Reported only when nothing else failed, since an earlier error may be the reason that no
    // state exists.
    if (result.errors.empty() && controller->States().empty()) Fail("no state");
  }

  std::shared_ptr<AnimatorController> controller = std::make_shared<AnimatorController>();

 private:
  void Fail(std::string message) {
    // The cap bounds the list for a badly broken file; further messages are dropped, but the text
    // is rejected all the same.
    if (result.errors.size() < 50) result.errors.push_back(fmt::format("{}:{}: {}", source, lineNumber, message));
  }

  void Clip(const std::vector<std::string_view>& t) {
    // Comes before the checks, so a bad clip line leaves no clip open and the keys below it cannot
    // land in the previous clip. It also puts that clip into the controller, where the duplicate
    // check can find it.
    FlushClip();
    if (t.size() != 3 && t.size() != 4) return Fail("expected: clip NAME LENGTH [FPS]");
    const std::optional<float> length = Number(t[2]);
    if (!length || *length <= 0.0f) return Fail(fmt::format("clip length '{}' is not a positive number", t[2]));
    // The default of 30 passes the range check, so the message below reads t[3] only when that
    // token exists.
    const std::optional<float> fps = t.size() == 4 ? Number(t[3]) : std::optional<float>(30.0f);
    if (!fps || *fps <= 0.0f || *fps > 1000.0f) return Fail(fmt::format("frame rate '{}' is not between 0 and 1000", t[3]));
    // AddClip would silently replace a clip of the same name, so the duplicate has to be caught
    // here.
    if (controller->FindClip(t[1]) >= 0) return Fail(fmt::format("clip '{}' defined twice", t[1]));
    if (controller->Clips().size() >= kMaxAnimationClips) return Fail("too many clips");
    open = PendingClip{AnimationClip(std::string(t[1]), *length), lineNumber};
    open->clip.SetFrameRate(*fps);
  }

  void Key(const std::vector<std::string_view>& t) {
    if (!open) return Fail(fmt::format("'{}' key before any clip", t[0]));
    if (t.size() != 6) return Fail(fmt::format("expected: {} PATH TIME X Y Z", t[0]));
    // Counts across all clips, and before the values are checked, so malformed keys use up the
    // limit too.
    if (++keys > kMaxAnimationKeys) return Fail("too many keys");
    const std::optional<float> at = Number(t[2]);
    if (!at || *at < 0.0f || *at > open->clip.Length()) {
      return Fail(fmt::format("key time '{}' is outside the clip (0 to {})", t[2], open->clip.Length()));
    }
    Vector3 value{0.0f};
    for (int i = 0; i < 3; ++i) {
      const std::optional<float> n = Number(t[static_cast<size_t>(3 + i)]);
      if (!n) return Fail(fmt::format("'{}' is not a number", t[static_cast<size_t>(3 + i)]));
      value[i] = *n;
    }
    // An empty path stands for the animator's own node, which is how Animator::SetController binds
    // it.
    const std::string_view path = t[1] == "." ? std::string_view{} : t[1];
    if (t[0] == "position") open->clip.AddPositionKey(path, *at, value);
    else if (t[0] == "rotation") open->clip.AddEulerKey(path, *at, value);
    else open->clip.AddScaleKey(path, *at, value);
  }

  void FlushClip() {
    if (!open) return;
    if (open->clip.Tracks().empty()) {
      // The problem belongs to the clip line, not to the line that closed the clip, so the number
      // is swapped while reporting.
      const int here = lineNumber;
      lineNumber = open->line;
      Fail(fmt::format("clip '{}' has no keys", open->clip.Name()));
      lineNumber = here;
    }
    // A clip without keys is added as well; the text is already rejected, and states naming the
    // clip do not add a misleading "unknown clip".
    controller->AddClip(std::move(open->clip));
    open.reset();
  }

  void State(const std::vector<std::string_view>& t) {
    if (t.size() != 4 && t.size() != 5) return Fail("expected: state NAME CLIP loop|once [SPEED]");
    if (t[3] != "loop" && t[3] != "once") return Fail(fmt::format("'{}' is neither loop nor once", t[3]));
    float speed = 1.0f;
    if (t.size() == 5) {
      const std::optional<float> n = Number(t[4]);
      if (!n || *n < 0.0f) return Fail(fmt::format("speed '{}' is not a number of at least 0", t[4]));
      speed = *n;
    }
    // With the clip checked first and the name never empty, AddState can fail only on a duplicate
    // name.
    if (controller->FindClip(t[2]) < 0) return Fail(fmt::format("state '{}' plays unknown clip '{}'", t[1], t[2]));
    if (!controller->AddState(t[1], t[2], t[3] == "loop", speed)) {
      Fail(fmt::format("state '{}' defined twice", t[1]));
    }
  }

  void Event(const std::vector<std::string_view>& t) {
    if (t.size() != 4) return Fail("expected: event STATE TIME NAME");
    const std::optional<float> at = Number(t[2]);
    if (!at || *at < 0.0f || *at > 1.0f) return Fail(fmt::format("event time '{}' is not between 0 and 1", t[2]));
    if (!controller->AddEvent(t[1], *at, t[3])) Fail(fmt::format("event on unknown state '{}'", t[1]));
  }

  void Transition(const std::vector<std::string_view>& t) {
    if (t.size() != 4 && t.size() != 5) return Fail("expected: transition FROM|* TO TRIGGER|- [FADE]");
    float fade = 0.0f;
    if (t.size() == 5) {
      const std::optional<float> n = Number(t[4]);
      if (!n || *n < 0.0f) return Fail(fmt::format("fade '{}' is not a number of at least 0", t[4]));
      fade = *n;
    }
    const std::string_view trigger = t[3] == "-" ? std::string_view{} : t[3];
    // Animator::TakeExitTransition looks only at transitions that start from the current state, so
    // one from "*" without a trigger would never be taken.
    if (trigger.empty() && t[1] == "*") return Fail("a transition on completion needs a state to start from");
    if (!controller->AddTransition(t[1] == "*" ? std::string_view{} : t[1], t[2], trigger, fade)) {
      Fail(fmt::format("transition between unknown states '{}' and '{}'", t[1], t[2]));
    }
  }

  void Default(const std::vector<std::string_view>& t) {
    if (t.size() != 2) return Fail("expected: default STATE");
    if (!controller->SetDefaultState(t[1])) Fail(fmt::format("default state '{}' is unknown", t[1]));
  }

  std::string_view source;
  AnimationTextResult& result;
  int lineNumber = 0;
  size_t keys = 0;
  std::optional<PendingClip> open;
  std::vector<std::pair<int, std::string>> later;
};

}  // namespace

AnimationTextResult ParseAnimationText(std::string_view text, std::string_view sourceName) {
  AnimationTextResult result;
  if (text.size() > kMaxAnimationTextBytes) {
    result.errors.push_back(fmt::format("{}: larger than {} bytes", sourceName, kMaxAnimationTextBytes));
    return result;
  }
  Reader reader(sourceName, result);
  int number = 0;
  size_t start = 0;
  // The <= lets text ending in a newline yield one last empty line, and empty text a single one;
  // both pass through Line without effect.
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    reader.Line(++number, line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  reader.Finish();
  if (result.errors.empty()) result.controller = std::move(reader.controller);
  return result;
}

}  // namespace engine
