// Every balance table (units, guns, obstacles, the upgrade tables): the same
// text through each one's loader.
#include "game/tables/ShippedTables.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzzsupport::Text(data, size);
  for (const game::ShippedTable& shipped : game::ShippedTables()) {
    if (shipped.FileName() == "levels.csv") continue;  // its own target
    std::unique_ptr<game::ConfigTable> table = shipped.create();
    table->SetDataFromText(text, fuzzsupport::QuietLog());
  }
  return 0;
}
