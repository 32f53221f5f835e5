#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The engine's own custom-event call: a name and the parameters as text.
// Kept in memory only; nothing of this game routes events here by default.
// A long run keeps the newest kKept to 2 × kKept events; the count sees all.
class EngineAnalytics {
 public:
  static constexpr size_t kKept = 1024;

  struct Event {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
  };

  void CustomEvent(std::string name, std::vector<std::pair<std::string, std::string>> parameters) {
    // The oldest half goes when the list is full, so each event moves about once.
    if (events.size() >= 2 * kKept) events.erase(events.begin(), events.end() - kKept);
    events.push_back(Event{std::move(name), std::move(parameters)});
    ++count;
  }
  // The newest events, oldest first.
  const std::vector<Event>& Events() const { return events; }
  uint64_t EventCount() const { return count; }

 private:
  std::vector<Event> events;
  uint64_t count = 0;
};

}  // namespace platform
