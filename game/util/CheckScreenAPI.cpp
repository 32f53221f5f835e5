/*
 * Classifies the machine as strong or weak, stores the answer as the HD graphics flag, and scales
 * a screen wider than a limit down to that limit. SettingEffect drives this: it reads the
 * hardware, saves the flag, then starts the CheckScreenReference routine with the matching pair of
 * sizes. ScaledResolution works out the size, which is applied at the end of a frame.
 */
#include "game/util/CheckScreenAPI.h"

#include "engine/storage/KeyValueStore.h"

#include <cmath>
#include <cstdlib>
#include <exception>

namespace game {

bool Option::HDGraphicOn() const { return store.GetInt("HDGraphicOn", 0) == 1; }

void Option::SetHDGraphicOn(bool value) {
  store.SetInt("HDGraphicOn", value ? 1 : 0);
  store.Save();
}

Option& CheckScreenAPI::option() {
  if (!optionValue) optionValue = std::make_unique<Option>(GetWorld().GetStore());
  return *optionValue;
}

// Keeps the aspect ratio: 1080x2400 with maxWidth 720 gives 2400 * 720 / 1080 = 1600. A height
// within 3 of the default snaps to it, so 1080x1923 gives 1282 and then 1280.
std::optional<std::pair<int, int>> CheckScreenAPI::ScaledResolution(int screenWidth, int screenHeight, int maxWidth,
                                                                    int defaultHeight) {
  if (screenWidth <= maxWidth || screenWidth <= 0) return std::nullopt;
  const float exact = static_cast<float>(screenHeight) * static_cast<float>(maxWidth) / static_cast<float>(screenWidth);
  int height = static_cast<int>(std::nearbyint(exact));  // halves to even
  if (std::abs(height - defaultHeight) <= 3) height = defaultHeight;
  return std::make_pair(maxWidth, height);
}

void CheckScreenAPI::SettingEffect() {
  auto& log = GetWorld().GetLog();
  log.Info("setting effect");
  // If readHardware throws, the stored choice and the resolution both stay as they were.
  try {
    const ScreenHardware hardware = readHardware ? readHardware() : ScreenHardware{};
    // Cores times MHz: with the defaults 2 * 2400 = 4800 fails and 4 * 2000 = 8000 passes.
    // Widening to long long first keeps the product from overflowing int.
    const bool hd = hardware.maxTextureSize >= MAX_TEXTURE_REQUIRE &&
                    static_cast<long long>(hardware.processorCount) * hardware.processorFrequencyMHz >=
                        TOTAL_PROCESSOR_REQUIRE;
    option().SetHDGraphicOn(hd);
    if (hd) {
      ResolutionHD();
    } else {
      ResolutionSD();
    }
  } catch (const std::exception& error) {
    log.Error("Setting Effect Exception:{}", error.what());
  }
}

void CheckScreenAPI::ResolutionHD() {
  GetWorld().GetLog().Info("ResolutionHD");
  StartRoutine(CheckScreenReference(HD_WIDTH, HD_HEIGHT));
}

void CheckScreenAPI::ResolutionSD() {
  GetWorld().GetLog().Info("ResolutionSD");
  StartRoutine(CheckScreenReference(SD_WIDTH, SD_HEIGHT));
}

engine::Routine CheckScreenAPI::CheckScreenReference(int maxWidth, int defaultHeight) {
  const auto& input = GetWorld().GetInput();
  const auto resolution = ScaledResolution(input.ScreenWidth(), input.ScreenHeight(), maxWidth, defaultHeight);
  if (!resolution) co_return;
  co_await engine::EndOfFrame{};
  if (setResolution) setResolution(resolution->first, resolution->second, true);
}

}  // namespace game
