#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace game {

// A multicast hook with one argument: listeners run in the order they were
// connected. What listens is wired by the template that builds the object.
template <class Arg>
class SkillSignal {
 public:
  void Connect(std::function<void(Arg)> listener) { listeners.push_back(std::move(listener)); }
  void Invoke(Arg value) const {
    // A copy, so a listener may connect another without breaking the walk.
    const std::vector<std::function<void(Arg)>> current = listeners;
    for (const auto& listener : current) {
      if (listener) listener(value);
    }
  }
  bool Empty() const { return listeners.empty(); }

 private:
  std::vector<std::function<void(Arg)>> listeners;
};

}  // namespace game
