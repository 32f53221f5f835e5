/*
 * Runs downloads as routines spread over frames and can keep a versioned copy of the result on
 * disk. Both download entry points pack their arguments into a Job and go through StartDownload to
 * OnDownloadFileRoutine, which polls the request, reports to the caller and hands failures to
 * Retry, which starts the routine again for the next attempt. The cached entry point first decides
 * whether the Job reads the local file or the remote address. SaveToCache and DecodeVersion must
 * agree on the byte order of the version file.
 */
#include "game/util/DownloadFileUtil.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/log/Logger.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <utility>

namespace Corvane::Utils {

DownloadFileUtil::DownloadFileUtil() = default;
DownloadFileUtil::~DownloadFileUtil() = default;

DownloadFileUtil& DownloadFileUtil::GetOrCreate(engine::World& world) {
  if (DownloadFileUtil* existing = Instance(world)) return *existing;
  engine::Node& node = world.CreateNode("DownloadFileUtil");
  return node.AddComponent<DownloadFileUtil>();
}

// Builds both services up front. ReadCachedVersion is const and reads `files` directly, so until
// Files() has run once it can only report that the file cannot be read.
void DownloadFileUtil::Awake() {
  SceneSingleton::Awake();
  if (IsDuplicate()) return;
  Requests();
  Files();
}

engine::WebRequestService& DownloadFileUtil::Requests() {
  if (!requests) requests = std::make_unique<engine::WebRequestService>(GetWorld().GetDispatcher(), GetWorld().GetLog());
  return *requests;
}

FileUtilities& DownloadFileUtil::Files() {
  if (!files) files = std::make_unique<FileUtilities>(GetWorld().GetAssets(), GetWorld().GetLog());
  return *files;
}

// Leaves attempt at 0 and saveCache false; OnDownloadFileCheckCacheVersion turns caching on
// afterwards.
DownloadFileUtil::Job DownloadFileUtil::MakeJob(DownloadFileType type, const std::string& url, ResultAction onResult,
                                                ProgressAction onProgress, float timeOut, bool keepInMemory,
                                                int maxRetries, float wait) {
  Job job;
  job.type = type;
  job.url = url;
  job.onResult = std::move(onResult);
  job.onProgress = std::move(onProgress);
  job.timeOut = timeOut;
  job.keepInMemory = keepInMemory;
  job.maxRetries = maxRetries;
  job.wait = wait;
  return job;
}

void DownloadFileUtil::OnDownloadFile(DownloadFileType type, const std::string& url, ResultAction onResult,
                                      ProgressAction onProgress, float timeOut, bool keepInMemory, int maxRetries,
                                      float wait) {
  Job job = MakeJob(type, url, std::move(onResult), std::move(onProgress), timeOut, keepInMemory, maxRetries, wait);
  StartDownload(std::move(job));
}

void DownloadFileUtil::OnDownloadFileCheckCacheVersion(DownloadFileType type, const std::string& url,
                                                       int32_t currentVersion, const std::string& cacheName,
                                                       ResultAction onResult, ProgressAction onProgress,
                                                       float timeOut, bool keepInMemory, int maxRetries,
                                                       float wait) {
  engine::Logger& log = GetWorld().GetLog();
  Job job = MakeJob(type, url, std::move(onResult), std::move(onProgress), timeOut, keepInMemory, maxRetries, wait);

  // A negative version or an empty name turns caching off, and the call becomes a plain download.
  if (currentVersion >= 0 && !cacheName.empty()) {
    const std::optional<std::string> safeName = FileUtilities::SafeCacheName(cacheName);
    const std::string cachePath = safeName ? Files().GetWritablePath(*safeName) : std::string();
    if (cachePath.empty()) {
      // Nowhere safe to keep it: a plain download still gets the file.
      log.Warning("OnDownloadFileCheckCacheVersion cache name refused, downloading without cache: {}", cacheName);
    } else {
      log.Info("OnDownloadFileCheckCacheVersion check cached file");
      const std::string versionPath = cachePath + "ver";
      if (Files().IsFileExist(cachePath, true) && Files().IsFileExist(versionPath, true)) {
        log.Info("OnDownloadFileCheckCacheVersion cached file exist");
        std::string error;
        int32_t cachedVersion = 0;
        // An unreadable version file leaves cachedVersion at 0, so a currentVersion of 3 fails the
        // 0 >= 3 test and the job keeps its remote address.
        if (const auto read = ReadCachedVersion(versionPath, &error)) {
          cachedVersion = *read;
        } else {
          log.Info("OnDownloadFileCheckCacheVersion :{}", error);
        }
        log.Info(fmt::format("OnDownloadFileCheckCacheVersion cacheVerNum: {0} vs curVerNum: {1}", cachedVersion,
                             currentVersion));
        if (cachedVersion >= currentVersion) {
          std::error_code ignored;
          // On failure file_size returns the largest uintmax_t, which would pass the >= 1 test, so
          // the error code has to be checked too. An empty file is deleted and the job stays a
          // remote download.
          if (std::filesystem::file_size(cachePath, ignored) >= 1 && !ignored) {
            // The cached copy goes through the same routine as a download, so the caller still
            // gets its answer as a WebRequest.
            job.url = "file://" + cachePath;
          } else {
            log.Error("cached is not valid: {} and url is: {}", *safeName, url);
            log.Error("Delete file: file://{}", cachePath);
            Files().DeleteFile(cachePath, true);
          }
        }
      }
      job.saveCache = true;
      job.version = currentVersion;
      job.cacheName = *safeName;
    }
  }
  StartDownload(std::move(job));
}

// An empty address answers null inside the caller's own call, before this returns. A negative
// time-out becomes 1 second, while zero is kept as given.
void DownloadFileUtil::StartDownload(Job job) {
  if (job.url.empty()) {
    if (job.onResult) job.onResult(nullptr);
    return;
  }
  if (job.timeOut < 0.0f) job.timeOut = 1.0f;
  StartRoutine(OnDownloadFileRoutine(std::move(job)));
}

// The Job is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first suspension.
engine::Routine DownloadFileUtil::OnDownloadFileRoutine(Job job) {
  engine::World& world = GetWorld();
  world.GetLog().Info("OnDownloadFileRoutine url: {}", job.url);
  if (job.wait > 0.0f) co_await engine::WaitSeconds{job.wait};

  // Every type is fetched as bytes; decoding textures, sounds and bundles is
  // for whoever asked for them.
  const std::shared_ptr<engine::WebRequest> request = Requests().Get(job.url);

  // The time-out adds up frame time from here, so job.wait is not part of it. With timeOut 1 and
  // frames of 0.4 s the sums are 0.4, 0.8 and 1.2, and the third check gives up.
  float elapsed = 0.0f;
  bool watching = true;
  while (!request->IsDone()) {
    if (job.onProgress) job.onProgress(request->Progress());
    elapsed += world.GetTime().deltaTime;
    if (elapsed > job.timeOut) {
      // Not cancelled: it may still finish and fill the cache below.
      world.GetLog().Warning(fmt::format("OnDownloadFileRoutine time-out after {}s: {}", job.timeOut, job.url));
      Retry(job);
      // Retry has taken over the caller's callback, so a late finish of this request must not
      // reach onResult as well.
      watching = false;
      break;
    }
    co_await engine::NextFrame{};
  }

  if (watching) {
    if (request->HasError()) {
      world.GetLog().Warning("OnDownloadFileRoutine error: {} url: {}", request->Error(), job.url);
      Retry(job);
    } else {
      if (job.keepInMemory) resourceLoader.AddWebRequest(job.url, request);
      if (job.onResult) job.onResult(request.get());
    }
  }

  // The raw pointer stays valid because `request` lives in this coroutine's frame until the end.
  // On success onResult has already run, so the cache is written at least half a second after the
  // caller got its data.
  engine::WebRequest* pending = request.get();
  co_await engine::WaitUntil{[pending] { return pending->IsDone(); }};
  co_await engine::WaitSeconds{0.5f};
  if (job.saveCache) SaveToCache(job, *request);
}

// maxRetries counts the extra attempts: with 2, attempts 0, 1 and 2 run, and the third failure
// reports null. The copy drops the initial wait and the cache flag, so only the first attempt's
// routine can write the cache files.
void DownloadFileUtil::Retry(const Job& job) {
  if (job.attempt < job.maxRetries) {
    Job next = job;
    next.attempt = job.attempt + 1;
    next.wait = 0.0f;
    next.saveCache = false;
    StartRoutine(OnDownloadFileRoutine(std::move(next)));
    return;
  }
  GetWorld().GetLog().Warning("OnDownloadFileRoutine gave up after {} attempts: {}",
      job.attempt + 1, job.url);
  if (job.onResult) job.onResult(nullptr);
}

void DownloadFileUtil::SaveToCache(const Job& job, const engine::WebRequest& request) {
  // Only a good answer goes in the cache: an error page stored under the new
  // version would be served as the real file from then on.
  if (request.HasError() || request.Data().empty()) return;
  // A file:// read of the cache itself rewrites the same bytes; harmless.
  const std::string cachePath = Files().GetWritablePath(job.cacheName);
  if (cachePath.empty()) return;
  // Shifting an unsigned value keeps the sign out of the split; version 258 is stored as the bytes
  // 2, 1, 0, 0.
  const uint32_t raw = static_cast<uint32_t>(job.version);
  const std::array<char, 4> version{static_cast<char>(raw & 0xff), static_cast<char>((raw >> 8) & 0xff),
                                    static_cast<char>((raw >> 16) & 0xff), static_cast<char>((raw >> 24) & 0xff)};
  // Bytes first, version second: a crash in between leaves the old version
  // beside the new bytes, which only costs a download next time.
  if (!Files().SaveFile(request.Data(), cachePath, true)) return;
  Files().SaveFile(std::string_view(version.data(), version.size()), cachePath + "ver", true);
  GetWorld().GetLog().Info(fmt::format("OnDownloadFileRoutine cached {} version {}", job.cacheName, job.version));
}

std::optional<int32_t> DownloadFileUtil::ReadCachedVersion(const std::string& versionPath, std::string* error) const {
  const auto bytes = files ? files->LoadFile(versionPath, true) : std::nullopt;
  if (!bytes) {
    if (error) *error = "cannot read " + versionPath;
    return std::nullopt;
  }
  return DecodeVersion(*bytes, error);
}

std::optional<int32_t> DownloadFileUtil::DecodeVersion(std::string_view bytes, std::string* error) {
  if (bytes.size() != 4) {
    if (error) *error = "version file holds " + std::to_string(bytes.size()) + " bytes, expected 4";
    return std::nullopt;
  }
  uint32_t raw = 0;
  // Starts from the highest byte: 2, 1, 0, 0 is read backwards as 0, 0, 1, 2 and gives 1 * 256 + 2
  // = 258. The unsigned char cast stops a byte of 0x80 or more from sign-extending over the higher
  // bits.
  for (int i = 3; i >= 0; --i) raw = (raw << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
  return static_cast<int32_t>(raw);
}

}  // namespace Corvane::Utils
