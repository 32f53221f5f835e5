#pragma once

#include <cstdint>

namespace engine {

// Frame timing as game code reads it. The World writes these once per frame
// before anything else runs; game code may change timeScale and targetFrameRate.
struct Time {
  float deltaTime = 0.0f;          // scaled by timeScale
  float unscaledDeltaTime = 0.0f;  // the frame step before scaling
  double time = 0.0;               // scaled seconds since the World started
  double unscaledTime = 0.0;
  double realtimeSinceStartup = 0.0;  // virtual in headless runs, wall clock in a window
  int64_t frameCount = 0;          // 1 during the first frame
  float timeScale = 1.0f;
  int targetFrameRate = 60;

  // The fixed simulation step that follows from targetFrameRate.
  float FixedStep() const { return targetFrameRate > 0 ? 1.0f / static_cast<float>(targetFrameRate) : 1.0f / 60.0f; }
};

}  // namespace engine
