#pragma once

#include "engine/math/MathTypes.h"
#include "engine/tween/Tweener.h"

namespace engine {
class Node;
}

namespace game {

// The looping motions our trap templates play on their own, the way an
// authored animation would: they stop with their node.

// Swings `node` about its local `axis` from -angle to +angle degrees and back,
// `period` seconds for a full swing there and back.
engine::TweenId LoopSwing(engine::Node& node, engine::Vector3 axis, float angle, float period);
// Spins `node` about its local `axis` at `degreesPerSecond`.
engine::TweenId LoopSpin(engine::Node& node, engine::Vector3 axis, float degreesPerSecond);

}  // namespace game
