#pragma once

#include "engine/core/Component.h"

#include <functional>

namespace engine {
class Node;
}

namespace game {

// A pooled coin ("CoinItem") that flies to the coin target the crowd's runner
// carries, then reports its arrival.
class QB_CoinItem : public engine::Component {
 public:
  static constexpr float kRiseDistance = 5.0f;
  static constexpr float kLegSeconds = 1.0f;

  // Flies to the group mover's coin target.
  void Init(std::function<void()> callback);
  // The same toward any target node (the runner's "CoinPos" in the game).
  void Init(engine::Node& target, std::function<void()> callback);

 protected:
  // Back in its pool mid-flight: the flight stops with it.
  void OnDisable() override;
};

}  // namespace game
