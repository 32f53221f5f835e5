#pragma once

#include "engine/audio/AudioDevice.h"

namespace engine {

// Headless sound: plays nothing and keeps every source's state and time as a
// sound card would (time moves by real seconds × pitch, loops wrap, clips end,
// pause holds, one-shots overlap and expire). Tests read this; the OpenAL
// device falls back to it when no sound card opens.
class SilentAudioDevice final : public AudioDevice {
 public:
  void Update(float unscaledDeltaTime) override;
  std::string_view GetName() const override { return "silent"; }
};

}  // namespace engine
