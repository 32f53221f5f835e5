#pragma once

#include "support/WorldFixture.h"

#include "engine/tween/TweenManager.h"

#include <string>
#include <vector>

namespace testsupport {

// A World stepped at 1/60 s, plus a plain float to tween and a journal of events.
class TweenFixture : public WorldFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  engine::TweenManager& Tweens() { return world->GetTweens(); }
  engine::Time& Clock() { return world->GetTime(); }
  int64_t Frame() const { return world->GetTime().frameCount; }

  // Tweens `value` from wherever it is when the tween starts.
  engine::Tween& TweenValue(float end, float duration) {
    return Tweens().To([this] { return value; }, [this](float v) { value = v; ++writes; }, end, duration);
  }

  // "name@frame", for checking what happened when; frames count from frameBase.
  std::function<void()> Note(std::string name) {
    return [this, name] { journal.push_back(name + "@" + std::to_string(Frame() - frameBase)); };
  }

  // Starts a fresh case of a table test: frames count from here, journal empty.
  void NextCase() {
    frameBase = Frame();
    journal.clear();
    value = 0.0f;
    writes = 0;
  }

  float value = 0.0f;
  int writes = 0;
  std::vector<std::string> journal;
  int64_t frameBase = 0;
};

}  // namespace testsupport
