#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using UiListenerId = uint32_t;

// A multicast hook (a button's click, a slider's change). Listeners run in
// the order they were added; a listener may add or remove listeners, which
// takes effect from the next Invoke.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UiListenerId AddListener(Listener listener) {
    const UiListenerId id = nextId++;
    listeners.push_back({id, std::move(listener)});
    return id;
  }
  bool RemoveListener(UiListenerId id) {
    return std::erase_if(listeners, [id](const Entry& e) { return e.id == id; }) > 0;
  }
  void RemoveAllListeners() { listeners.clear(); }
  size_t ListenerCount() const { return listeners.size(); }

  // Runs every listener; onError(what) is told about a listener that threw,
  // and the rest still run.
  template <class OnError>
  void InvokeGuarded(OnError&& onError, Args... args) const {
    const std::vector<Entry> snapshot = listeners;
    for (const Entry& entry : snapshot) {
      if (!entry.listener) continue;
      try {
        entry.listener(args...);
      } catch (const std::exception& error) {
        onError(error.what());
      } catch (...) {
        onError("unknown exception");
      }
    }
  }
  // Runs every listener; an exception stops the walk and reaches the caller.
  void Invoke(Args... args) const {
    const std::vector<Entry> snapshot = listeners;
    for (const Entry& entry : snapshot) {
      if (entry.listener) entry.listener(args...);
    }
  }

 private:
  struct Entry {
    UiListenerId id;
    Listener listener;
  };
  std::vector<Entry> listeners;
  UiListenerId nextId = 1;
};

}  // namespace engine
