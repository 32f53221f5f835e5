// The analytics record kept in the store.
#include "game/services/analytics/AnalyticService.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  // The error text is not consulted, so the record is written back out even when the input did not
  // parse.
  const Corvane::Utils::UserAnalyticsData record =
      Corvane::Utils::UserAnalyticsData::FromJSonString(fuzzsupport::Text(data, size), &error);
  (void)record.ToJSonString();
  return 0;
}
