/*
 * Maps a benchmark score to a quality band and bands to printable names. The Android path asks the
 * benchmark for a score and hands it to the threshold ladder, while the general query answers with
 * a fixed value.
 */
#include "game/util/DeviceProfile.h"

#include "platform/benchmark/HardwareBenchmark.h"

namespace game {

const char* ProfileRangeName(ProfileRange range) {
  switch (range) {
    case ProfileRange::Unidentified: return "Unidentified";
    case ProfileRange::VeryLow: return "VeryLow";
    case ProfileRange::Low: return "Low";
    case ProfileRange::Mid: return "Mid";
    case ProfileRange::High: return "High";
    case ProfileRange::VeryHigh: return "VeryHigh";
    case ProfileRange::Unknow: return "Unknow";
  }
  // Catches values cast from outside the enum.
  return "Unknow";
}

ProfileRange DeviceProfile::GetDeviceProfile() {
  // Not a phone: the quality bands are not measured here.
  return ProfileRange::Unknow;
}

ProfileRange DeviceProfile::GetDeviceProfileForAndroid(const platform::HardwareBenchmark& benchmark) {
  const auto score = benchmark.ComputeScore();
  return score ? GetDeviceProfileByScore(*score) : ProfileRange::Unknow;
}

ProfileRange DeviceProfile::GetDeviceProfileByScore(float score) {
  // Tested from the highest bound down, so the first match wins: 160 fails 250 and 170 and lands
  // in Mid.
  if (score > 250.0f) return ProfileRange::VeryHigh;
  if (score > 170.0f) return ProfileRange::High;
  if (score > 150.0f) return ProfileRange::Mid;
  if (score > 120.0f) return ProfileRange::Low;
  return ProfileRange::VeryLow;
}

}  // namespace game
