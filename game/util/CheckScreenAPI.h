#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/routines/Routine.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {
class KeyValueStore;
}

namespace game {

// The stored graphics choice: "HDGraphicOn" 1 is true, anything else false.
class Option {
 public:
  explicit Option(engine::KeyValueStore& store) : store(store) {}
  bool HDGraphicOn() const;
  // Written and saved at once.
  void SetHDGraphicOn(bool value);

 private:
  engine::KeyValueStore& store;
};

// What the resolution check needs to know about the machine.
struct ScreenHardware {
  int maxTextureSize = 0;
  int processorCount = 0;
  int processorFrequencyMHz = 0;
};

// Lowers the screen resolution on weak hardware and remembers the choice.
class CheckScreenAPI : public engine::SceneSingleton<CheckScreenAPI> {
 public:
  int HD_WIDTH = 720;
  int HD_HEIGHT = 1280;
  int SD_WIDTH = 720;
  int SD_HEIGHT = 1280;
  int TOTAL_PROCESSOR_REQUIRE = 5000;
  int MAX_TEXTURE_REQUIRE = 2048;

  // Reads the machine (throws to report that it cannot); empty reads nothing
  // and counts as weak hardware.
  std::function<ScreenHardware()> readHardware;
  // Applies a resolution, full screen; the window owner fills it.
  std::function<void(int width, int height, bool fullScreen)> setResolution;

  Option& option();

  void SettingEffect();
  void ResolutionHD();
  void ResolutionSD();
  engine::Routine CheckScreenReference(int maxWidth, int defaultHeight);

  // The resolution for a screen, or nothing when it is not wider than maxWidth.
  static std::optional<std::pair<int, int>> ScaledResolution(int screenWidth, int screenHeight, int maxWidth,
                                                             int defaultHeight);

 private:
  std::unique_ptr<Option> optionValue;
};

}  // namespace game
