#include "game/units/QB_CoinItem.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "game/core/CrowdRoster.h"
#include "game/units/QB_GroupMovingController.h"

namespace game {

void QB_CoinItem::Init(std::function<void()> callback) {
  const CrowdRoster* roster = CrowdRoster::Find(GetWorld());
  QB_GroupMovingController* mover = roster != nullptr ? roster->GroupMovingController() : nullptr;
  engine::Node* target = mover != nullptr ? mover->CoinPos() : nullptr;
  if (target == nullptr) {
    // Nowhere to fly: report at once so whoever released it can take it back.
    GetWorld().GetLog().Warning("QB_CoinItem: no coin target in the scene");
    if (callback) callback();
    return;
  }
  Init(*target, std::move(callback));
}

void QB_CoinItem::Init(engine::Node& target, std::function<void()> callback) {
  engine::Node& node = GetNode();
  engine::TweenManager& tweens = GetWorld().GetTweens();
  tweens.KillTarget(&node);
  // Carried by the target from now on, so a moving crowd never outruns its coins.
  node.SetParent(&target, true);
  engine::Node* self = &node;
  tweens.LocalMove(node, engine::Vector3(0.0f, 0.0f, kRiseDistance), kLegSeconds)
      .SetRelative()
      .OnComplete([self, &tweens, callback = std::move(callback)] {
        engine::Tween& home = tweens.LocalMove(*self, engine::kZero, kLegSeconds);
        if (callback) home.OnComplete(callback);
      });
}

void QB_CoinItem::OnDisable() { GetWorld().GetTweens().KillTarget(&GetNode()); }

}  // namespace game
