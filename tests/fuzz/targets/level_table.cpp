// The level table as the game loads it: rows, then every cell of every row
// through the cell grammar, as a level start does.
#include "game/tables/MapsCollection.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Logger& log = fuzzsupport::QuietLog();
  game::MapsCollection table;
  table.SetDataFromText(fuzzsupport::Text(data, size), log);
  for (const game::MapsData& row : table.records) {
    const game::MapMasterData level = row.GetMapData(0, log);
    (void)level;
  }
  return 0;
}
