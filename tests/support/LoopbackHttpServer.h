#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests of
// downloads. Serves a map of path -> status and body, counts hits per path,
// and can hold the answer for a path until the test releases it, so "slower
// than the time-out" is a state rather than a sleep. One thread per
// connection; every answer closes its connection.
class LoopbackHttpServer {
 public:
  struct Route {
    int status = 200;
    std::string body;
    bool dropConnection = false;  // close without answering
    size_t endlessBytes = 0;      // instead of the body: this many bytes with no length, as an endless body
  };

  LoopbackHttpServer() {
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd < 0) throw std::runtime_error("socket failed");
    const int yes = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd, 64) != 0) {
      ::close(listenFd);
      throw std::runtime_error("bind/listen failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    acceptThread = std::thread([this] { AcceptLoop(); });
  }

  ~LoopbackHttpServer() { Stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Answers still held are dropped; the port stops accepting.
  void Stop() {
    {
      std::lock_guard lock(mutex);
      if (stopped) return;
      stopped = true;
    }
    changed.notify_all();
    ::shutdown(listenFd, SHUT_RDWR);
    ::close(listenFd);
    acceptThread.join();
    std::vector<std::thread> handlers;
    {
      std::lock_guard lock(mutex);
      handlers.swap(connectionThreads);
    }
    for (auto& handler : handlers) handler.join();
  }

  uint16_t Port() const { return port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // A body with no declared length that goes on (up to `bytes`, so the test
  // stays bounded) until the client hangs up.
  void ServeEndless(const std::string& path, size_t bytes) {
    std::lock_guard lock(mutex);
    Route route;
    route.endlessBytes = bytes;
    routes[path] = route;
  }

  void Serve(const std::string& path, std::string body, int status = 200) {
    std::lock_guard lock(mutex);
    routes[path] = Route{status, std::move(body), false};
  }
  void Drop(const std::string& path) {
    std::lock_guard lock(mutex);
    routes[path] = Route{0, {}, true};
  }

  // The next `count` requests for the path (all of them when negative)
  // wait, unanswered, until Release.
  void Hold(const std::string& path, int count = -1) {
    std::lock_guard lock(mutex);
    held[path] = count;
  }
  // Returns once every request held on the path has left the hold, so a
  // test that settles afterwards waits for their answers.
  void Release(const std::string& path) {
    std::unique_lock lock(mutex);
    held.erase(path);
    ++releases[path];
    changed.notify_all();
    changed.wait(lock, [&] { return stopped || holdingByPath[path] == 0; });
  }

  // Requests received for the path (counted when the request has arrived).
  int Hits(const std::string& path) const {
    std::lock_guard lock(mutex);
    const auto found = hits.find(path);
    return found == hits.end() ? 0 : found->second;
  }
  // Requests waiting on a hold right now.
  int Holding() const {
    std::lock_guard lock(mutex);
    return holding;
  }

  // Blocks until the path has had `count` hits (false after `maxWait`).
  bool WaitForHits(const std::string& path, int count,
                   std::chrono::milliseconds maxWait = std::chrono::milliseconds(10000)) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, maxWait, [&] {
      const auto found = hits.find(path);
      return found != hits.end() && found->second >= count;
    });
  }

 private:
  static const char* Reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      default: return "Status";
    }
  }

  void AcceptLoop() {
    for (;;) {
      const int client = ::accept(listenFd, nullptr, nullptr);
      if (client < 0) return;  // shut down
      std::lock_guard lock(mutex);
      if (stopped) {
        ::close(client);
        return;
      }
      connectionThreads.emplace_back([this, client] { Handle(client); });
    }
  }

  void Handle(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) {
        ::close(client);
        return;
      }
      request.append(buffer, static_cast<size_t>(got));
    }
    // "GET /path HTTP/1.1"
    const size_t start = request.find(' ') + 1;
    const size_t end = request.find(' ', start);
    const std::string path = request.substr(start, end - start);

    Route route{404, "not found", false};
    {
      std::unique_lock lock(mutex);
      ++hits[path];
      changed.notify_all();
      if (const auto hold = held.find(path); hold != held.end() && hold->second != 0) {
        if (hold->second > 0) --hold->second;
        const int generation = releases[path];
        ++holding;
        ++holdingByPath[path];
        changed.wait(lock, [&] { return stopped || releases[path] != generation; });
        --holding;
        --holdingByPath[path];
        changed.notify_all();
      }
      if (stopped) {
        ::close(client);
        return;
      }
      if (const auto found = routes.find(path); found != routes.end()) route = found->second;
    }
    if (route.endlessBytes > 0) {
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
      const std::string chunk(64 * 1024, '[');
      bool open = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0;
      for (size_t sent = 0; open && sent < route.endlessBytes; sent += chunk.size()) {
        open = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
      }
    } else if (!route.dropConnection) {
      const std::string answer = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) +
                                 "\r\nContent-Length: " + std::to_string(route.body.size()) +
                                 "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" +
                                 route.body;
      size_t sent = 0;
      while (sent < answer.size()) {
        const ssize_t wrote = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) break;
        sent += static_cast<size_t>(wrote);
      }
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
  }

  int listenFd = -1;
  uint16_t port = 0;
  std::thread acceptThread;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<std::string, Route> routes;      // guarded by mutex
  std::map<std::string, int> hits;          // guarded by mutex
  std::map<std::string, int> held;          // guarded by mutex: holds left, negative for all
  std::map<std::string, int> releases;      // guarded by mutex: Release calls per path
  int holding = 0;                          // guarded by mutex
  std::map<std::string, int> holdingByPath;  // guarded by mutex
  bool stopped = false;                     // guarded by mutex
  std::vector<std::thread> connectionThreads;  // guarded by mutex
};

}  // namespace testsupport

namespace testsupport {

// Waits until every request the service has in flight is one the server is
// holding, so the next frame sees every answer that is going to come.
// `Service` is anything with InFlight() (engine::WebRequestService).
template <class Service>
bool SettleRequests(const Service& service, const LoopbackHttpServer& server,
                    std::chrono::milliseconds maxWait = std::chrono::milliseconds(10000)) {
  const auto deadline = std::chrono::steady_clock::now() + maxWait;
  while (service.InFlight() > static_cast<size_t>(server.Holding())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace testsupport
