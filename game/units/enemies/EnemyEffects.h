#pragma once

#include "engine/math/MathTypes.h"

namespace engine {
class World;
}

namespace game {

// The boom and the "BombExplosion" effect at `at` (bombs, trucks shot down).
// Scenes without the sound catalogue or the pool play what they have.
void PlayExplosion(engine::World& world, engine::Vector3 at, bool withSound = true);

}  // namespace game
