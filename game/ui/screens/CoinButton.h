#pragma once

#include <cstdint>
#include <string>

#include "engine/math/MathTypes.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {
class Node;
class Text;
class World;
}  // namespace engine

namespace game {

class UserData;

// The coin label used on several screens. When it starts it shows the
// record's Coins and follows every onCoinChanged notification from then on
// (during a level those carry the bonus coins). It listens as long as it
// exists; destroying it drops the listener, so a gone label is never called.
class CoinButton : public engine::UiBehaviour {
 public:
  engine::Text* coinNumber = nullptr;

  void OnCoinChanged(int32_t value);

  // A rounded pill (coin icon and number) of `size` centred at `offset` from
  // `anchor` of `parent`. The node carries the RectTransform that coin
  // flights aim at.
  static CoinButton& Build(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 anchor,
                           glm::vec2 offset, glm::vec2 size = {340.0f, 110.0f});

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  int listenerId = 0;
  UserData* subscribed = nullptr;
};

}  // namespace game
