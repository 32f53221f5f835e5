#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/tween/Tweener.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Image;
class Node;
class RectTransform;
}  // namespace engine

namespace game {

// The end screen's coin flight: a burst of coin images scattered around the
// start point that then fly into the coin counter. The callback runs once,
// when the last coin arrives; the coin images are removed right after it.
class EarnCoinEffect : public engine::Component {
 public:
  // ---- settings ----
  engine::Node* tfParent = nullptr;       // holds the flying coins (a full-screen UI node)
  engine::Node* goStart = nullptr;        // where the burst appears
  engine::Node* goTarget = nullptr;       // the coin counter
  engine::Image* diamondImage = nullptr;  // the coin look copied for every coin
  // Canvas units of one unit of the burst's random offset (-1..1 on x and y).
  float scatterRadius = 140.0f;

  // ---- state ----
  std::vector<engine::Node*> coins;
  std::function<void()> action;
  int32_t m_finishCounter = 0;

  // Plays a flight of totalCoin coins; callback runs when the last one lands.
  // A flight still under way is finished first (its callback runs at once), so
  // no reward waits forever. With no coins the callback runs at once.
  void CreatCoins(int32_t totalCoin, std::function<void()> callback);
  bool IsFlying() const { return !coins.empty(); }

 protected:
  void OnDestroy() override;

 private:
  void CoinMoveComplete();
  void FinishFlight();
  void RemoveCoins(const std::vector<engine::TweenId>& running, const std::vector<engine::Node*>& images);

  std::vector<engine::TweenId> flights;
};

}  // namespace game
