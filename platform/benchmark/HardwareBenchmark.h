#pragma once

#include <optional>
#include <string>

namespace platform {

// The hardware benchmark that scores a phone against a reference device.
// There is none on a desktop: no score, so the quality profile stays unknown.
class HardwareBenchmark {
 public:
  bool IsAvailable() const { return forcedScore.has_value(); }
  std::optional<float> ComputeScore() const { return forcedScore; }
  // Tools may pretend a score, to preview the quality bands.
  void SetScore(std::optional<float> score) { forcedScore = score; }

 private:
  std::optional<float> forcedScore;
};

// What the device reports about itself.
struct DeviceInfo {
  std::string model;           // "Linux desktop" when the machine gives no name
  int systemMemoryMB = 0;
  int processorCount = 0;
  int processorFrequencyMHz = 0;  // 0 when unknown
  std::string operatingSystem = "Linux";

  // Read from the running machine.
  static DeviceInfo Read();
};

}  // namespace platform
