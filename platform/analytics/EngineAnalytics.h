#pragma once

#include <string>
#include <vector>

namespace platform {

// The engine's own custom-event call: a name and the parameters as text.
// Kept in memory only; nothing of this game routes events here by default.
class EngineAnalytics {
 public:
  struct Event {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
  };

  void CustomEvent(std::string name, std::vector<std::pair<std::string, std::string>> parameters) {
    events.push_back(Event{std::move(name), std::move(parameters)});
  }
  const std::vector<Event>& Events() const { return events; }

 private:
  std::vector<Event> events;
};

}  // namespace platform
