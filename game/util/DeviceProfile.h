#pragma once

#include <optional>
#include <string>

namespace platform {
class HardwareBenchmark;
}

namespace game {

enum class ProfileRange { Unidentified = 0, VeryLow = 1, Low = 2, Mid = 3, High = 4, VeryHigh = 5, Unknow = 6 };

const char* ProfileRangeName(ProfileRange range);

// Classifies the device by a hardware benchmark score. Only phones have that
// benchmark, so a desktop build always answers Unknow.
class DeviceProfile {
 public:
  static ProfileRange GetDeviceProfile();
  // The benchmark's score mapped to a band; Unknow when it has no score.
  static ProfileRange GetDeviceProfileForAndroid(const platform::HardwareBenchmark& benchmark);
  static ProfileRange GetDeviceProfileForiOS() { return ProfileRange::Unknow; }
  // Each bound belongs to the band below it: 250 is High, 250.5 VeryHigh.
  static ProfileRange GetDeviceProfileByScore(float score);
};

}  // namespace game
