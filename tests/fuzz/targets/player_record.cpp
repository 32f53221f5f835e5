// The player's stored records, as read back from the store.
#include "engine/storage/JsonRecord.h"
#include "game/data/UserData.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/tracking/FTUETracking.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzzsupport::Text(data, size);
  std::string error;
  engine::BadFields bad;
  game::UserData user;
  // A user record is written back out only when the read reports success. The second read below
  // runs either way, so one input exercises both record types with the same text.
  if (engine::RecordFromText(text, user, &error, &bad)) (void)user.ToJSonString();
  game::FTUETrackingSavedData ftue;
  engine::RecordFromText(text, ftue, &error, &bad);
  return 0;
}
