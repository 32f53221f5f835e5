// A remote-config answer: the object of values, each value through every
// typed read, and the whole set as the game options read it.
#include "engine/storage/JsonRecord.h"
#include "game/tables/QB_GameOptions.h"
#include "platform/remoteconfig/RemoteConfigService.h"
#include "tests/fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto values = platform::RemoteConfigService::ValuesFromJson(fuzzsupport::Text(data, size), &error);
  if (!values) return 0;
  nlohmann::ordered_json all = nlohmann::ordered_json::object();
  for (const auto& [key, text] : *values) {
    const platform::ConfigValue value{text, platform::ValueSource::Remote};
    (void)value.LongValue();
    (void)value.DoubleValue();
    (void)value.BooleanValue();
    all[key] = text;
  }
  game::GameOptionModel options;
  engine::RecordFromText(all.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), options, &error);
  return 0;
}
