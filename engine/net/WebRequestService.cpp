/*
 * Serves GET requests from two sources: http and https go to a background thread that drives curl,
 * while file addresses are read from disk during the call itself. Get wraps a network request in a
 * Transfer and puts it on a locked queue; the thread empties that queue, starts the transfers and
 * turns curl's done messages into results. Each reported outcome, refusals included, passes
 * through CompleteLater, which queues a closure on the dispatcher, and the request's result fields
 * change only when that closure runs. Progress is the exception: the transfer thread writes it
 * directly through an atomic.
 */
#include "engine/net/WebRequestService.h"

#include "engine/core/MainThreadDispatcher.h"
#include "engine/log/Logger.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

namespace {

std::string LowerScheme(const std::string& url) {
  const size_t colon = url.find("://");
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

}  // namespace

std::string FilePathFromUrl(const std::string& url) {
  if (LowerScheme(url) != "file") return {};
  std::string rest = url.substr(url.find("://") + 3);
  if (rest.rfind("localhost/", 0) == 0) rest.erase(0, std::string("localhost").size());
  if (rest.empty() || rest.front() != '/') return {};
  return rest;
}

// One transfer thread with its curl multi handle. The main thread hands it new
// transfers through `incoming`; the thread owns every easy handle.
struct WebRequestService::Worker {
  // Must stay at one address while its easy handle lives, because curl holds raw pointers to it
  // and to errorText. Moving the unique_ptr between containers is fine, since the object itself
  // does not move.
  struct Transfer {
    std::shared_ptr<WebRequest> request;
    OnDone onDone;
    std::string body;
    size_t maxBody = 0;
    bool tooLarge = false;  // the body passed maxBody; the transfer was stopped
    std::array<char, CURL_ERROR_SIZE> errorText{};
    CURL* easy = nullptr;
  };

  WebRequestService& owner;
  CURLM* multi = nullptr;
  std::thread thread;
  mutable std::mutex mutex;
  mutable std::condition_variable settled;
  std::deque<std::unique_ptr<Transfer>> incoming;  // guarded by mutex
  // Counts from Add until Finish has queued the completion, so transfers still waiting in incoming
  // are included.
  size_t inFlight = 0;                             // guarded by mutex
  bool stopping = false;                           // guarded by mutex
  std::vector<std::unique_ptr<Transfer>> running;  // transfer thread only

  // The thread starts in the body, not in the initialiser list: it is declared before the mutex,
  // the queue and running, and Run needs those constructed and multi created.
  explicit Worker(WebRequestService& service) : owner(service) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    thread = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    // Without this the join could wait for the poll in Run to time out, up to a second.
    curl_multi_wakeup(multi);
    thread.join();
    // After the join nothing else touches running. Each easy handle leaves the multi handle before
    // it is freed, and the multi handle goes last. Transfers still in incoming have no curl handle
    // yet and are simply dropped.
    for (auto& transfer : running) {
      curl_multi_remove_handle(multi, transfer->easy);
      curl_easy_cleanup(transfer->easy);
    }
    curl_multi_cleanup(multi);
    curl_global_cleanup();
  }

  void Add(std::unique_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(transfer));
      // Raised under the same lock as the push, so Finish cannot lower the count first and wrap it
      // below zero.
      ++inFlight;
    }
    // A wakeup sent while the thread is not polling makes its next poll return at once, so work
    // added between the swap and the poll is not delayed.
    curl_multi_wakeup(multi);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    // A body of exactly maxBody bytes passes; one more byte stops the transfer. This also covers
    // answers that declare no length.
    if (transfer->body.size() + size * count > transfer->maxBody) {
      transfer->tooLarge = true;
      return 0;  // curl stops the transfer with a write error
    }
    transfer->body.append(data, size * count);
    return size * count;
  }

  static int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    // The total is 0 while the size is unknown, so this also prevents a division by zero. With 250
    // of 1000 bytes received the fraction is 0.25.
    if (total > 0) {
      const float fraction = std::clamp(static_cast<float>(now) / static_cast<float>(total), 0.0f, 1.0f);
      static_cast<Transfer*>(user)->request->progress.store(fraction, std::memory_order_relaxed);
    }
    // Any other plain value would make curl abort the transfer.
    return 0;
  }

  void Start(std::unique_ptr<Transfer> transfer) {
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, transfer->request->Url().c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Worker::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText.data());
    // Keeps curl from using signals for its timeouts, which is not thread-safe.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only the two web schemes, also after a redirect: a server must not be
    // able to send us to file:// or anything else.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, owner.options.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, owner.options.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (owner.options.connectTimeoutSeconds > 0) {
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, owner.options.connectTimeoutSeconds);
    }
    if (owner.options.totalTimeoutMilliseconds > 0) {
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, owner.options.totalTimeoutMilliseconds);
    }
    transfer->maxBody = owner.options.maxBodyBytes;
    // A declared length over the limit fails before any byte is kept.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(owner.options.maxBodyBytes));
    curl_multi_add_handle(multi, easy);
    // Finish looks transfers up here by easy handle, so the entry must exist before Run next reads
    // curl's messages.
    running.push_back(std::move(transfer));
  }

  void Finish(CURL* easy, CURLcode code) {
    const auto found = std::find_if(running.begin(), running.end(),
                                    [easy](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
    if (found == running.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(*found);
    running.erase(found);
    curl_multi_remove_handle(multi, easy);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    WebRequestResult result = WebRequestResult::Success;
    std::string error;
    // Checked first because a stop by OnBody reaches here as an ordinary write error, which the
    // general branch below would report less clearly.
    if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      result = WebRequestResult::ConnectionError;
      error = "the answer is larger than " + std::to_string(owner.options.maxBodyBytes) + " bytes";
      // Drops the partial body; the other failures keep whatever had arrived.
      transfer->body.clear();
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      result = WebRequestResult::ConnectionError;
      error = "no complete answer within " + std::to_string(owner.options.totalTimeoutMilliseconds) + " ms";
      if (transfer->errorText[0] != '\0') error += std::string(": ") + transfer->errorText.data();
    } else if (code != CURLE_OK) {
      result = WebRequestResult::ConnectionError;
      error = curl_easy_strerror(code);
      if (transfer->errorText[0] != '\0') error += std::string(": ") + transfer->errorText.data();
    } else if (status >= 400) {
      // Without CURLOPT_FAILONERROR, curl counts a 404 as a successful transfer, so only the
      // status reveals it. The body is still delivered.
      result = WebRequestResult::ProtocolError;
      error = "HTTP error " + std::to_string(status);
    }
    curl_easy_cleanup(easy);
    transfer->easy = nullptr;

    // Queue before leaving the in-flight count, so whoever waits for the
    // count to drop finds the completion already on the dispatcher.
    owner.CompleteLater(transfer->request, std::move(transfer->onDone), result, status, std::move(transfer->body),
                        std::move(error));
    {
      std::lock_guard lock(mutex);
      --inFlight;
    }
    // Wakes all waiters, since each may be waiting for a different count.
    settled.notify_all();
  }

  void Run() {
    for (;;) {
      std::deque<std::unique_ptr<Transfer>> fresh;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        // Swapping keeps the lock short, so Add never waits while handles are being set up.
        fresh.swap(incoming);
      }
      for (auto& transfer : fresh) Start(std::move(transfer));

      int stillRunning = 0;
      curl_multi_perform(multi, &stillRunning);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        // Both values are copied out as arguments before Finish removes the handle, which
        // invalidates the message.
        if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
      }
      // Woken early by curl_multi_wakeup for new work or shutdown.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }
};

WebRequestService::WebRequestService(MainThreadDispatcher& mainThread, Logger& logger, WebRequestOptions requestOptions)
    : dispatcher(mainThread), log(logger), options(std::move(requestOptions)) {}

// Defined here, where Worker is complete. The worker is the last member and so is destroyed first,
// joining its thread while options and the dispatcher reference still exist.
WebRequestService::~WebRequestService() = default;

std::shared_ptr<WebRequest> WebRequestService::Get(const std::string& url, OnDone onDone) {
  auto request = std::make_shared<WebRequest>(url);
  const std::string scheme = LowerScheme(url);
  if (scheme == "http" || scheme == "https") {
    // Created without a lock, which relies on Get being called from one thread.
    if (!worker) worker = std::make_unique<Worker>(*this);
    auto transfer = std::make_unique<Worker::Transfer>();
    transfer->request = request;
    transfer->onDone = std::move(onDone);
    worker->Add(std::move(transfer));
  } else if (scheme == "file") {
    ReadFile(request, std::move(onDone), FilePathFromUrl(url));
  } else {
    log.Warning("Web request refused, only http, https and file addresses are allowed: {}", url);
    CompleteLater(request, std::move(onDone), WebRequestResult::ConnectionError, 0, {},
                  "Unsupported address scheme: " + url);
  }
  return request;
}

void WebRequestService::ReadFile(const std::shared_ptr<WebRequest>& request, OnDone onDone, const std::string& path) {
  std::error_code sizeError;
  const auto size = path.empty() ? 0 : std::filesystem::file_size(path, sizeError);
  // The size counts only if the query succeeded; a missing file falls through to the open below
  // and is reported there.
  if (!sizeError && size > options.maxBodyBytes) {
    CompleteLater(request, std::move(onDone), WebRequestResult::ConnectionError, 0, {},
                  "File is larger than " + std::to_string(options.maxBodyBytes) + " bytes: " + request->Url());
    return;
  }
  std::ifstream file(path, std::ios::binary);
  if (path.empty() || !file) {
    CompleteLater(request, std::move(onDone), WebRequestResult::ConnectionError, 0, {},
                  "Cannot read file: " + request->Url());
    return;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    CompleteLater(request, std::move(onDone), WebRequestResult::ConnectionError, 0, {},
                  "Cannot read file: " + request->Url());
    return;
  }
  // Delivered like a network answer, on the next drain, so callers see one
  // behaviour for every scheme.
  CompleteLater(request, std::move(onDone), WebRequestResult::Success, 0, std::move(bytes), {});
}

// Runs on the calling thread for files and refusals, and on the transfer thread for network
// answers.
void WebRequestService::CompleteLater(const std::shared_ptr<WebRequest>& request, OnDone onDone,
                                      WebRequestResult result, long code, std::string body, std::string error) {
  // Captures nothing of the service: the completion may run after it is gone.
  dispatcher.Queue([request, onDone = std::move(onDone), result, code, body = std::move(body),
                    error = std::move(error)]() mutable {
    // Fills the request before the callback runs, so onDone already sees IsDone() as true.
    request->Complete(result, code, std::move(body), std::move(error));
    if (onDone) onDone(*request);
  });
}

// File reads and refused addresses never enter this count.
size_t WebRequestService::InFlight() const {
  if (!worker) return 0;
  std::lock_guard lock(worker->mutex);
  return worker->inFlight;
}

// True means the completions are queued, not delivered: the dispatcher must still run them. With
// no worker nothing was ever sent, so it returns at once.
bool WebRequestService::WaitUntilInFlightAtMost(size_t count, std::chrono::milliseconds maxWait) const {
  if (!worker) return true;
  std::unique_lock lock(worker->mutex);
  return worker->settled.wait_for(lock, maxWait, [&] { return worker->inFlight <= count; });
}

}  // namespace engine
