// The settings and screen files under content/: build settings, the legal
// pages, the roulette, the ad network settings, the game options defaults.
#include "engine/storage/JsonRecord.h"
#include "game/tables/QB_GameOptions.h"
#include "game/services/ads/AdsIronSource.h"
#include "game/services/startup/GameInitialManager.h"
#include "game/ui/screens/EndGameRoulette.h"
#include "game/ui/screens/UISetting.h"
#include "platform/ads/AdMediationNetwork.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzzsupport::Text(data, size);
  engine::Logger& log = fuzzsupport::QuietLog();
  std::string error;
  Corvane::Utils::InitialSettingData settings;
  engine::RecordFromText(text, settings, &error);
  (void)game::LegalPages::FromText(text, log);
  (void)game::RouletteSettings::FromText(text, log);
  (void)platform::ParseAdNetworkConfig(text, &error);
  (void)Corvane::Utils::AdsIronSource::ReadSettings(text, log);
  game::GameOptionModel options;
  engine::RecordFromText(text, options, &error);
  return 0;
}
