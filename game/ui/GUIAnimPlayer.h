#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <map>
#include <string>

namespace DUroreduvi::GUI {

// A canned screen animation: a length and what to do at each moment of it.
struct GUIAnimClip {
  float length = 0.0f;
  std::function<void(float time)> sample;  // may be empty
  bool IsSet() const { return length > 0.0f || static_cast<bool>(sample); }
};

// Plays named clips on a screen (the clip transitions' animation player).
class GUIAnimPlayer : public engine::Component {
 public:
  void AddClip(const std::string& name, GUIAnimClip clip) { clips[name] = std::move(clip); }
  bool HasClip(const std::string& name) const { return clips.count(name) != 0; }
  const GUIAnimClip* GetClip(const std::string& name) const;
  // Starts a clip from its beginning; an unknown name stops playback.
  void Play(const std::string& name);
  bool IsPlaying() const { return playing != nullptr; }
  const std::string& CurrentClip() const { return current; }

 protected:
  void Update() override;

 private:
  std::map<std::string, GUIAnimClip> clips;
  const GUIAnimClip* playing = nullptr;
  std::string current;
  float elapsed = 0.0f;
};

}  // namespace DUroreduvi::GUI
