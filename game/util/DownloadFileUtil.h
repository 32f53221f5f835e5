#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestService.h"
#include "engine/routines/Routine.h"
#include "game/util/FileUtilities.h"
#include "game/util/ResourceLoaderManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Corvane::Utils {

enum class DownloadFileType {
  DownloadBinary = 0,
  DownloadText = 1,
  DownloadTexture = 2,
  DownloadAudioClip = 3,
  DownloadAssetBundle = 4,
};

// Downloads with a time-out and retries, run as routines over frames, and a
// versioned copy of a download in the writable folder: for a cache name N the
// file N holds the bytes and N + "ver" their version (4-byte little-endian).
class DownloadFileUtil : public engine::SceneSingleton<DownloadFileUtil> {
 public:
  // The finished request, or null when every attempt failed. Called once.
  using ResultAction = std::function<void(engine::WebRequest*)>;
  using ProgressAction = std::function<void(float)>;

  DownloadFileUtil();
  ~DownloadFileUtil() override;

  // The World's instance, made on a node of its own when there is none yet.
  static DownloadFileUtil& GetOrCreate(engine::World& world);

  // One download with retries; no file cache.
  void OnDownloadFile(DownloadFileType type, const std::string& url, ResultAction onResult,
                      ProgressAction onProgress, float timeOut, bool keepInMemory, int maxRetries, float wait);
  // Uses the cached copy when it is at least `currentVersion`, otherwise
  // downloads; afterwards the bytes and the version are stored under the
  // cache name.
  void OnDownloadFileCheckCacheVersion(DownloadFileType type, const std::string& url, int32_t currentVersion,
                                       const std::string& cacheName, ResultAction onResult,
                                       ProgressAction onProgress, float timeOut, bool keepInMemory,
                                       int maxRetries, float wait);

  engine::WebRequestService& Requests();
  ResourceLoaderManager& GetResourceLoader() { return resourceLoader; }
  FileUtilities& Files();

  // Reads N + "ver"; none with the reason when it is missing or not 4 bytes.
  std::optional<int32_t> ReadCachedVersion(const std::string& versionPath, std::string* error) const;
  // The four little-endian bytes of a version file; none for any other size.
  static std::optional<int32_t> DecodeVersion(std::string_view bytes, std::string* error);

 protected:
  void Awake() override;

 private:
  struct Job {
    DownloadFileType type = DownloadFileType::DownloadBinary;
    std::string url;
    ResultAction onResult;
    ProgressAction onProgress;
    float timeOut = 1.0f;
    bool keepInMemory = false;
    int maxRetries = 0;
    int attempt = 0;
    float wait = 0.0f;
    bool saveCache = false;
    int32_t version = 0;
    std::string cacheName;  // already made safe
  };

  static Job MakeJob(DownloadFileType type, const std::string& url, ResultAction onResult, ProgressAction onProgress,
                     float timeOut, bool keepInMemory, int maxRetries, float wait);
  void StartDownload(Job job);
  engine::Routine OnDownloadFileRoutine(Job job);
  void Retry(const Job& job);
  void SaveToCache(const Job& job, const engine::WebRequest& request);

  std::unique_ptr<engine::WebRequestService> requests;
  std::unique_ptr<FileUtilities> files;
  ResourceLoaderManager resourceLoader;
};

}  // namespace Corvane::Utils
