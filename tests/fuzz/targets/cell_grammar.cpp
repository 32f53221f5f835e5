// One road cell of the level table, read object by object.
#include "game/tables/CellGrammar.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::MapMasterData level;
  for (const std::string& object : game::CellGrammar::SplitObjects(fuzzsupport::Text(data, size))) {
    game::CellGrammar::ReadObject(object, 3, level);
  }
  return 0;
}
