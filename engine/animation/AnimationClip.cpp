/*
 * Stores keyframes per node path and property, and turns a time into a blended value. Adding a key
 * finds or creates its track, then puts time and value at the same index, so the two arrays stay
 * parallel and sorted by time. Sampling depends on that order: it locates the two keys around the
 * requested time and blends them, straight for vectors and along the arc for rotations.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/math/Rotation.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The key segment around `seconds`: the index of its first key and the blend
// toward the next. Few keys per track, so a forward scan beats a search.
struct Segment {
  size_t first = 0;
  float t = 0.0f;
  bool single = true;
};

Segment Locate(const std::vector<float>& times, float seconds, Ease ease) {
  const size_t count = times.size();
  if (count < 2 || seconds <= times.front()) return {0, 0.0f, true};
  if (seconds >= times.back()) return {count - 1, 0.0f, true};
  size_t next = 1;
  if (count > 16) {
    next = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), seconds) - times.begin());
  } else {
    while (times[next] <= seconds) ++next;
  }
  const float start = times[next - 1];
  const float span = times[next] - start;
  const float t = span > 0.0f ? (seconds - start) / span : 0.0f;
  return {next - 1, ease == Ease::Linear ? t : Evaluate(ease, t), false};
}

template <class T>
void InsertKey(std::vector<float>& times, std::vector<T>& values, float seconds, T value) {
  const auto at = std::lower_bound(times.begin(), times.end(), seconds);
  // Taken before the insert, which invalidates the iterator; the values need the same position.
  const auto index = at - times.begin();
  if (at != times.end() && *at == seconds) {
    values[static_cast<size_t>(index)] = value;
    return;
  }
  times.insert(at, seconds);
  values.insert(values.begin() + index, value);
}

}  // namespace

Quaternion SlerpShortest(Quaternion a, Quaternion b, float t) {
  float cosine = glm::dot(a, b);
  if (cosine < 0.0f) {
    // A quaternion and its negation are the same rotation, so flipping one end selects the shorter
    // arc.
    b = -b;
    cosine = -cosine;
  }
  if (cosine > 0.9995f) return glm::normalize(a + t * (b - a));
  const float angle = std::acos(cosine);
  const float inverseSine = 1.0f / std::sin(angle);
  return std::sin((1.0f - t) * angle) * inverseSine * a + std::sin(t * angle) * inverseSine * b;
}

Vector3 AnimationTrack::SampleVector(float seconds) const {
  // SetEase can create a track without keys; it samples as a neutral value, which for scale is
  // one.
  if (vectors.empty()) return property == TrackProperty::Scale ? kOne : kZero;
  const Segment s = Locate(times, seconds, ease);
  if (s.single) return vectors[s.first];
  return vectors[s.first] + s.t * (vectors[s.first + 1] - vectors[s.first]);
}

Quaternion AnimationTrack::SampleRotation(float seconds) const {
  if (rotations.empty()) return kIdentityRotation;
  const Segment s = Locate(times, seconds, ease);
  if (s.single) return rotations[s.first];
  return SlerpShortest(rotations[s.first], rotations[s.first + 1], s.t);
}

// The reference points into the tracks vector, so creating another track may invalidate it.
AnimationTrack& AnimationClip::TrackFor(std::string_view path, TrackProperty property) {
  for (AnimationTrack& track : tracks) {
    if (track.property == property && track.path == path) return track;
  }
  AnimationTrack& track = tracks.emplace_back();
  track.path = std::string(path);
  track.property = property;
  return track;
}

void AnimationClip::AddPositionKey(std::string_view path, float seconds, Vector3 value) {
  AnimationTrack& track = TrackFor(path, TrackProperty::Position);
  InsertKey(track.times, track.vectors, seconds, value);
}

void AnimationClip::AddScaleKey(std::string_view path, float seconds, Vector3 value) {
  AnimationTrack& track = TrackFor(path, TrackProperty::Scale);
  InsertKey(track.times, track.vectors, seconds, value);
}

void AnimationClip::AddRotationKey(std::string_view path, float seconds, Quaternion value) {
  AnimationTrack& track = TrackFor(path, TrackProperty::Rotation);
  // SlerpShortest reads the dot product as the cosine of the angle, which holds only for unit
  // quaternions.
  InsertKey(track.times, track.rotations, seconds, glm::normalize(value));
}

void AnimationClip::AddEulerKey(std::string_view path, float seconds, Vector3 degrees) {
  AddRotationKey(path, seconds, Euler(degrees));
}

void AnimationClip::SetEase(std::string_view path, TrackProperty property, Ease ease) {
  TrackFor(path, property).ease = ease;
}

const AnimationTrack* AnimationClip::FindTrack(std::string_view path, TrackProperty property) const {
  for (const AnimationTrack& track : tracks) {
    if (track.property == property && track.path == path) return &track;
  }
  return nullptr;
}

}  // namespace engine
