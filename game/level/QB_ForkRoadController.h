#pragma once

#include "game/level/QB_RoadController.h"

namespace engine {
class Node;
}

namespace game {

// A piece that turns the road: the road goes on from `exitPoint`, along its forward axis.
class QB_ForkRoadController : public QB_RoadController {
 public:
  engine::Node* exitPoint = nullptr;

  engine::Node* ExitPoint() const { return exitPoint; }
};

}  // namespace game
