#pragma once

namespace engine {
class Layers;
}

namespace game {

// The physics layers the game puts its nodes on. The slots are fixed so the
// collision masks the prefabs set up read the same in every run.
struct GameLayers {
  static constexpr int Enemy = 8;
  static constexpr int Agent = 9;
  // Bullets get their own layer so their collision mask can be narrowed to
  // what they hit.
  static constexpr int Bullet = 10;

  // Names the game's layers in a World's layer table ("Enemy", "Agent",
  // "Bullet"); the game does this before it builds its first node.
  static void Register(engine::Layers& layers);
};

}  // namespace game
