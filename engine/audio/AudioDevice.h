#pragma once

namespace engine {

// The World's sound slot. The silent device (headless, tests, no sound card)
// and the OpenAL device implement it; the World advances it once a frame with
// the frame's unscaled time, just before drawing, because sound plays in real
// time whatever the game's time scale.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void Update(float unscaledDeltaTime) = 0;
};

}  // namespace engine
