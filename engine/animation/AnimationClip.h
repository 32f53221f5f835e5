#pragma once

#include "engine/math/MathTypes.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Which part of a node's local pose a track drives.
enum class TrackProperty : std::uint8_t { Position, Rotation, Scale };

// Keys of one property of one node, found by its path below the animated root
// ("Model/LegL"; empty for the root itself). Times are in seconds and kept
// sorted; values are vec3 for position and scale, quaternions for rotation.
struct AnimationTrack {
  std::string path;
  TrackProperty property = TrackProperty::Position;
  std::vector<float> times;
  std::vector<Vector3> vectors;      // position and scale keys
  std::vector<Quaternion> rotations;  // rotation keys
  // How each span between two keys is crossed: Linear, or eased (InOutSine
  // makes a pendulum that slows at both ends of its swing).
  Ease ease = Ease::Linear;

  size_t KeyCount() const { return times.size(); }
  // Before the first key the first value holds, after the last the last one;
  // between keys position and scale interpolate linearly, rotation by slerp,
  // along the track's ease.
  Vector3 SampleVector(float seconds) const;
  Quaternion SampleRotation(float seconds) const;
};

// A named, fixed-length animation of a node hierarchy. Build it in code with
// the Add*Key calls (keys may come in any order; a key at a time already keyed
// replaces it) or read it from an animation file (AnimationText).
class AnimationClip {
 public:
  AnimationClip() = default;
  AnimationClip(std::string name, float length) : name(std::move(name)), length(length) {}

  const std::string& Name() const { return name; }
  float Length() const { return length; }
  void SetLength(float seconds) { length = seconds; }
  // Samples per second it was authored at; what a baker samples it by.
  float FrameRate() const { return frameRate; }
  void SetFrameRate(float value) { frameRate = value; }

  void AddPositionKey(std::string_view path, float seconds, Vector3 value);
  void AddScaleKey(std::string_view path, float seconds, Vector3 value);
  void AddRotationKey(std::string_view path, float seconds, Quaternion value);
  // Rotation given as Euler degrees (Z, then X, then Y, as Euler() takes them).
  void AddEulerKey(std::string_view path, float seconds, Vector3 degrees);
  // The ease of a track between its keys (the track is made if need be).
  void SetEase(std::string_view path, TrackProperty property, Ease ease);

  const std::vector<AnimationTrack>& Tracks() const { return tracks; }
  // The track of `path` and `property`, or nullptr.
  const AnimationTrack* FindTrack(std::string_view path, TrackProperty property) const;

 private:
  AnimationTrack& TrackFor(std::string_view path, TrackProperty property);

  std::string name;
  float length = 0.0f;
  float frameRate = 30.0f;
  std::vector<AnimationTrack> tracks;
};

// Slerp along the shorter arc for unit quaternions, with a normalised lerp
// when the two are almost equal (where slerp's division loses precision).
Quaternion SlerpShortest(Quaternion a, Quaternion b, float t);

}  // namespace engine
