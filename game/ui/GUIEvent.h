#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace DUroreduvi::GUI {

// A listener list. Listeners added with a key can be taken out again by it.
class GUIEvent {
 public:
  void AddListener(std::function<void()> listener, const void* key = nullptr) {
    if (listener) listeners.push_back({key, std::move(listener)});
  }
  void RemoveListener(const void* key) {
    std::erase_if(listeners, [key](const Entry& entry) { return entry.key == key; });
  }
  void RemoveAllListeners() { listeners.clear(); }
  bool HasListener(const void* key) const {
    for (const Entry& entry : listeners) {
      if (entry.key == key) return true;
    }
    return false;
  }
  size_t Size() const { return listeners.size(); }
  // Runs a copy, so a listener may add or remove listeners.
  void Invoke() const {
    const std::vector<Entry> copy = listeners;
    for (const Entry& entry : copy) entry.call();
  }

 private:
  struct Entry {
    const void* key;
    std::function<void()> call;
  };
  std::vector<Entry> listeners;
};

}  // namespace DUroreduvi::GUI
