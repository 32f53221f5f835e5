#pragma once

#include <atomic>
#include <string>

namespace engine {

enum class WebRequestResult {
  InProgress,
  Success,
  ConnectionError,  // nothing usable came back: no route, refused, reset, unreadable file
  ProtocolError,    // the server answered with an error status (4xx, 5xx)
};

// One GET, as the game sees it. Everything but the progress is written on
// the main thread when the completion is delivered, so game code reads it
// without locks; until IsDone() only Url() and Progress() mean anything.
class WebRequest {
 public:
  explicit WebRequest(std::string address) : url(std::move(address)) {}
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return url; }
  bool IsDone() const { return done; }
  // 0..1; 1 once done. Stays 0 while the size is unknown.
  float Progress() const { return progress.load(std::memory_order_relaxed); }
  WebRequestResult Result() const { return result; }
  bool HasError() const { return done && result != WebRequestResult::Success; }
  // Empty on success.
  const std::string& Error() const { return error; }
  // HTTP status; 0 for file reads and for failures before any answer.
  long ResponseCode() const { return responseCode; }
  // The body bytes (also kept for an error status).
  const std::string& Data() const { return data; }
  const std::string& Text() const { return data; }

 private:
  friend class WebRequestService;

  void Complete(WebRequestResult value, long code, std::string body, std::string errorText) {
    result = value;
    responseCode = code;
    data = std::move(body);
    error = std::move(errorText);
    progress.store(1.0f, std::memory_order_relaxed);
    done = true;
  }

  std::string url;
  std::atomic<float> progress{0.0f};  // written by the transfer thread
  bool done = false;
  WebRequestResult result = WebRequestResult::InProgress;
  long responseCode = 0;
  std::string data;
  std::string error;
};

}  // namespace engine
