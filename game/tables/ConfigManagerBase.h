#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/routines/Routine.h"
#include "game/tables/ConfigBase.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DUroreduvi::Config {

// One table of the manager.
struct ConfigData {
  // The shipped text's content path ("tables/levels.csv"); its name without
  // the extension ("levels") names the download cache entry.
  std::string textAsset;
  std::unique_ptr<game::ConfigTable> config;
  std::string iOSCloudUrl;
  std::string androidCloudUrl;  // the address the update routine uses
  int versionNum = 0;           // of the shipped table; negative: never updated

  std::string CacheName() const;
};

// Holds every text table, found by type, and can refresh them from remote
// copies guarded by ".ver" version files.
class ConfigManagerBase : public engine::SceneSingleton<ConfigManagerBase> {
 public:
  ConfigManagerBase();
  ~ConfigManagerBase() override;

  std::vector<ConfigData> listCofData;
  bool isUsingCloud = false;
  bool isForceDownload = false;
  bool isInitial = false;

  // The collection of the first entry holding a T (or something derived
  // from T); null when there is none.
  template <class T>
  T* GetConfig() const {
    for (const ConfigData& entry : listCofData) {
      if (auto* typed = dynamic_cast<T*>(entry.config.get())) return typed;
    }
    return nullptr;
  }
  // Entry `id`'s collection if it is a T.
  template <class T>
  T* GetConfig(size_t id) const {
    return id < listCofData.size() ? dynamic_cast<T*>(listCofData[id].config.get()) : nullptr;
  }

  // Replaces the collection of the first entry holding a T. The old one is
  // kept alive for the rest of the run, so whoever still holds it reads its
  // old rows rather than freed memory.
  template <class T>
  bool SetConfig(std::unique_ptr<T> newConfig) {
    for (size_t id = 0; id < listCofData.size(); ++id) {
      if (dynamic_cast<T*>(listCofData[id].config.get()) != nullptr) return Replace(id, std::move(newConfig));
    }
    return false;
  }
  template <class T>
  bool SetConfig(size_t id, std::unique_ptr<T> newConfig) {
    if (GetConfig<T>(id) == nullptr) return false;
    return Replace(id, std::move(newConfig));
  }

  // Adds an entry whose table is filled from its shipped text through the
  // World's Assets. The entry is added even when the text cannot be read
  // (the table then stays empty and the failure is logged).
  game::ConfigTable* AddShippedTable(std::string_view textAssetPath, std::unique_ptr<game::ConfigTable> table,
                                     int versionNum = 0, std::string androidCloudUrl = {},
                                     std::string iOSCloudUrl = {});

  // The update routine: start it on this component, StartRoutine(InitConfig()).
  engine::Routine InitConfig();

  // "https://x/levels.csv" -> "https://x/levels.ver.csv"; an address with no
  // "." gets ".ver" at its end.
  static std::string VersionUrl(const std::string& url);
  // Trimmed, zero-width spaces removed, read as an integer; 0 when it is not one.
  static int ParseVersion(const std::string& text);

 protected:
  void OnDestroy() override;

 private:
  struct Download;

  bool Replace(size_t id, std::unique_ptr<game::ConfigTable> newConfig);
  void ApplyDownloadedTable(size_t id, const std::string& text);

  std::vector<std::unique_ptr<game::ConfigTable>> retiredConfigs;
  // The download the update routine is waiting for. Its callback reaches the
  // manager only through it, and OnDestroy cuts that link.
  std::shared_ptr<Download> activeDownload;
};

}  // namespace DUroreduvi::Config
