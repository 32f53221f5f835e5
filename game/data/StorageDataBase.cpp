#include "game/data/StorageDataBase.h"

namespace Corvane::DataStorage {

bool StorageDataBase::SaveData(engine::KeyValueStore& store, engine::Logger& log, std::string_view name) const {
  std::string text = ToJSonString();
  log.Debug("sJSonData Save: " + std::string(name) + " " + text);
  store.SetString(name, std::move(text));
  return store.Save();
}

}  // namespace Corvane::DataStorage
