// The A/B test list a remote value holds, and the stored current test.
#include "engine/storage/JsonRecord.h"
#include "game/services/abtest/ABTestModel.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzzsupport::Text(data, size);
  DUroreduvi::ABTest::ListABTestModel list;
  std::string error;
  if (engine::RecordFromText(text, list, &error)) (void)engine::RecordToText(list);
  DUroreduvi::ABTest::ABTestModel current;
  engine::RecordFromText(text, current, &error);
  return 0;
}
