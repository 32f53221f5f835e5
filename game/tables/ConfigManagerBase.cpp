/*
 * Keeps the text tables in listCofData, fills them from shipped texts and swaps in newer remote
 * copies. InitConfig takes the entries one at a time: it fetches a version number, compares it
 * with the shipped one, and only then downloads the table, whose callback passes the text to
 * ApplyDownloadedTable and on to Replace. Routine and callback share a Download record, and its
 * done flag ends the wait. Entries are addressed by index across those waits, so their order must
 * not change while the routine runs.
 */
#include "game/tables/ConfigManagerBase.h"

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "game/util/DownloadFileUtil.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <limits>

namespace DUroreduvi::Config {

// Shared by the update routine and the download callback, which may run
// after the manager is gone.
struct ConfigManagerBase::Download {
  ConfigManagerBase* owner = nullptr;
  bool done = false;
  // Stays -1 when no answer came. Entries that get this far have a versionNum of 0 or more, so -1
  // never counts as newer.
  int remoteVersion = -1;
};

std::string ConfigData::CacheName() const { return std::filesystem::path(textAsset).stem().string(); }

ConfigManagerBase::ConfigManagerBase() = default;
ConfigManagerBase::~ConfigManagerBase() = default;

void ConfigManagerBase::OnDestroy() {
  if (activeDownload) activeDownload->owner = nullptr;
  SceneSingleton::OnDestroy();
}

game::ConfigTable* ConfigManagerBase::AddShippedTable(std::string_view textAssetPath,
                                                      std::unique_ptr<game::ConfigTable> table, int versionNum,
                                                      std::string androidCloudUrl, std::string iOSCloudUrl) {
  engine::World& world = GetWorld();
  // A null table still gets an entry; GetConfig passes over it and ApplyDownloadedTable ignores
  // it.
  if (table) {
    if (!table->LoadDataFromAssetPath(world.GetAssets(), textAssetPath, world.GetLog())) {
      world.GetLog().Error("Shipped table could not be read: {}", textAssetPath);
    }
  }
  ConfigData entry;
  entry.textAsset = std::string(textAssetPath);
  entry.config = std::move(table);
  entry.versionNum = versionNum;
  entry.androidCloudUrl = std::move(androidCloudUrl);
  entry.iOSCloudUrl = std::move(iOSCloudUrl);
  listCofData.push_back(std::move(entry));
  // The pointer outlives growth of the list, which moves the unique_ptr and not the table, and
  // Replace retires a table instead of deleting it.
  return listCofData.back().config.get();
}

bool ConfigManagerBase::Replace(size_t id, std::unique_ptr<game::ConfigTable> newConfig) {
  if (id >= listCofData.size()) return false;
  // The old table must be moved out before the next assignment, which would otherwise destroy it
  // under its holders.
  if (listCofData[id].config) retiredConfigs.push_back(std::move(listCofData[id].config));
  listCofData[id].config = std::move(newConfig);
  return true;
}

std::string ConfigManagerBase::VersionUrl(const std::string& url) {
  const size_t dot = url.rfind('.');
  if (dot == std::string::npos) return url + ".ver";
  return url.substr(0, dot) + ".ver" + url.substr(dot);
}

int ConfigManagerBase::ParseVersion(const std::string& text) {
  static constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
  std::string cleaned = text;
  // The search resumes at the same place, because erase has pulled the following bytes there.
  for (size_t at = cleaned.find(kZeroWidthSpace); at != std::string::npos; at = cleaned.find(kZeroWidthSpace, at)) {
    cleaned.erase(at, kZeroWidthSpace.size());
  }
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  size_t begin = 0;
  size_t end = cleaned.size();
  while (begin < end && isSpace(cleaned[begin])) ++begin;
  while (end > begin && isSpace(cleaned[end - 1])) --end;
  std::string_view digits(cleaned.data() + begin, end - begin);
  // from_chars does not accept a leading '+', so "+12" has to lose it to be read as 12.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used up: "12a" and "3.1" give 0, and so does a number too large for
  // int. InitConfig never takes 0 for newer.
  if (digits.empty() || error != std::errc() || last != digits.data() + digits.size()) return 0;
  return value;
}

void ConfigManagerBase::ApplyDownloadedTable(size_t id, const std::string& text) {
  engine::Logger& log = GetWorld().GetLog();
  if (id >= listCofData.size() || !listCofData[id].config) return;
  ConfigData& entry = listCofData[id];
  // Filling the old table would hide a failure, since SetDataFromText keeps existing rows when the
  // text gives none. In an empty table the same failure shows as a count of 0.
  std::unique_ptr<game::ConfigTable> fresh = entry.config->NewEmpty();
  fresh->SetDataFromText(text, log);
  if (fresh->Count() == 0) {
    // A broken or empty download must not wipe a table the game plays from.
    log.Warning("Config {}: the downloaded table has no rows; keeping the shipped table", entry.textAsset);
    return;
  }
  log.Info(fmt::format("Config {}: replaced by the downloaded table ({} rows)", entry.textAsset, fresh->Count()));
  Replace(id, std::move(fresh));
}

engine::Routine ConfigManagerBase::InitConfig() {
  co_await engine::EndOfFrame{};
  // Read only after the end of the frame, so the flag may still be set in the frame that starts
  // the routine.
  if (!isUsingCloud) {
    isInitial = true;
    co_return;
  }
  engine::World& world = GetWorld();
  engine::Logger& log = world.GetLog();
  auto& downloads = Corvane::Utils::DownloadFileUtil::GetOrCreate(world);
  constexpr float kTimeOut = 5.0f;
  constexpr int kRetries = 3;
  constexpr float kPoll = 0.2f;

  for (size_t id = 0; id < listCofData.size(); ++id) {
    const std::string url = listCofData[id].androidCloudUrl;
    if (url.empty() || listCofData[id].versionNum < 0) continue;

    activeDownload = std::make_shared<Download>();
    activeDownload->owner = this;
    std::shared_ptr<Download> version = activeDownload;
    downloads.OnDownloadFile(
        Corvane::Utils::DownloadFileType::DownloadText, VersionUrl(url),
        [version](engine::WebRequest* request) {
          // Touches only the shared record, so it needs no owner check even if the manager is gone
          // by now.
          version->remoteVersion = request ? ParseVersion(request->Text()) : -1;
          version->done = true;
        },
        {}, kTimeOut, true, kRetries, 0.0f);
    while (!version->done) co_await engine::WaitSeconds{kPoll};

    const int shipped = listCofData[id].versionNum;
    log.Info(fmt::format("Config {}: version {} here, {} remote", listCofData[id].textAsset, shipped,
                         version->remoteVersion));
    // With version 3 here, a remote 3 or 2 is skipped and a remote 4 is downloaded.
    if (shipped >= version->remoteVersion) continue;

    activeDownload = std::make_shared<Download>();
    activeDownload->owner = this;
    std::shared_ptr<Download> table = activeDownload;
    auto onTable = [table, id](engine::WebRequest* request) {
      // Set on every path, failure included, or the routine would wait forever.
      table->done = true;
      if (table->owner == nullptr) return;
      if (request) {
        table->owner->ApplyDownloadedTable(id, request->Text());
      } else {
        table->owner->GetWorld().GetLog().Warning("Config {}: download failed; keeping the shipped table",
            table->owner->listCofData[id].textAsset);
      }
    };
    if (isForceDownload) {
      downloads.OnDownloadFile(Corvane::Utils::DownloadFileType::DownloadText, url, onTable, {}, kTimeOut, true,
                               kRetries, 0.0f);
    } else {
      downloads.OnDownloadFileCheckCacheVersion(Corvane::Utils::DownloadFileType::DownloadText, url,
                                                version->remoteVersion, listCofData[id].CacheName(), onTable, {},
                                                kTimeOut, true, kRetries, 0.0f);
    }
    while (!table->done) co_await engine::WaitSeconds{kPoll};
  }
  activeDownload.reset();
  // Means that every entry was tried, not that all were updated. versionNum keeps the shipped
  // number, so a second run compares against that again.
  isInitial = true;
}

}  // namespace DUroreduvi::Config
