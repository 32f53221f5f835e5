#pragma once

#include "engine/net/WebRequest.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Logger;
class MainThreadDispatcher;

// Every download is bounded: a server that stalls, trickles or sends an
// endless body ends in a failed request within these limits, never in a
// request pending forever or a process that grows until it is killed.
struct WebRequestOptions {
  std::string userAgent = "march-fire";
  long maxRedirects = 5;
  long connectTimeoutSeconds = 10;
  // The whole transfer, connecting included.
  long totalTimeoutMilliseconds = 30000;
  // Bodies (and file:// reads) larger than this fail.
  size_t maxBodyBytes = 16u * 1024u * 1024u;
};

// GETs over http and https on one transfer thread (a curl multi handle per
// service), and reads of file:// addresses straight from disk. Any other
// scheme fails. Completions are delivered on the main thread through the
// World's dispatcher: the request's fields are filled, then onDone runs.
// Destroying the service aborts the transfers still running; their requests
// never complete.
class WebRequestService {
 public:
  using OnDone = std::function<void(WebRequest&)>;

  WebRequestService(MainThreadDispatcher& dispatcher, Logger& log, WebRequestOptions options = {});
  ~WebRequestService();
  WebRequestService(const WebRequestService&) = delete;
  WebRequestService& operator=(const WebRequestService&) = delete;

  // Main thread. Shared because the transfer thread fills the request while
  // the game holds it, and either may be done with it first.
  std::shared_ptr<WebRequest> Get(const std::string& url, OnDone onDone = {});

  // Requests whose completion has not been handed to the dispatcher yet.
  size_t InFlight() const;
  // Blocks until at most `count` requests are in flight, or `maxWait` has
  // passed (false). Lets tests and tools step frames without racing the network.
  bool WaitUntilInFlightAtMost(size_t count, std::chrono::milliseconds maxWait) const;

 private:
  struct Worker;

  void CompleteLater(const std::shared_ptr<WebRequest>& request, OnDone onDone, WebRequestResult result,
                     long code, std::string body, std::string error);
  void ReadFile(const std::shared_ptr<WebRequest>& request, OnDone onDone, const std::string& path);

  MainThreadDispatcher& dispatcher;
  Logger& log;
  WebRequestOptions options;
  std::unique_ptr<Worker> worker;  // started with the first http(s) request
};

// "file:///a/b" and "file://localhost/a/b" give "/a/b"; anything else gives "".
// The path is taken as written (no percent-decoding), matching how the game
// builds these addresses from its own file paths.
std::string FilePathFromUrl(const std::string& url);

}  // namespace engine
