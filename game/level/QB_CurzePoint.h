#pragma once

#include "engine/core/Component.h"

namespace engine {
class Node;
}

namespace game {

// A curve marker on a road piece, on a trigger tagged "CurzePointBegin" or
// "CurzePointEnd". Runners steer toward `endPoint` while inside the curve.
class QB_CurzePoint : public engine::Component {
 public:
  engine::Node* endPoint = nullptr;

  engine::Node* EndPoint() const { return endPoint; }
};

}  // namespace game
