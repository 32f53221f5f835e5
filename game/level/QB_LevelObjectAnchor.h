#pragma once

#include "engine/core/Component.h"

#include <functional>

namespace engine {
class Node;
}

namespace game {

// A spawn anchor on a road piece: a trigger volume the crowd's runner crosses.
// It fires its callback with its index once, then switches its node off, so an
// anchor never fires twice in one level.
class QB_LevelObjectAnchor : public engine::Component {
 public:
  int anchorIndex = 0;
  // The road surface this anchor belongs to (hidden where a platform replaces it).
  engine::Node* road = nullptr;
  std::function<void(int)> onTriggerAnchorSpawnEnemy;

  void Init(int index) { anchorIndex = index; }
  void RegisterEvent(std::function<void(int)> callback) { onTriggerAnchorSpawnEnemy = std::move(callback); }
  engine::Node* Road() const { return road; }

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
