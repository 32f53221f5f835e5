#pragma once

#include "engine/core/Component.h"

#include <functional>

namespace engine {
class Collider;
}

namespace game {

enum class GateType { Left = 0, Right = 1 };

// A trigger over one half of a gate that reports which half the crowd entered.
class QB_GateComponent : public engine::Component {
 public:
  GateType gateType = GateType::Left;
  std::function<void(GateType)> _onPlayerHit;
  bool isActive = true;

  // Stores the callback and arms the trigger.
  void RegisterEvent(std::function<void(GateType)> callback);

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
