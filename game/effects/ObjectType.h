#pragma once

#include <cstdint>

namespace game {

// How a pooled effect decides it is finished (see SelfReturnToPool).
enum class ObjectType : std::int32_t {
  Particle = 0,  // when its particles have died out
  Spine = 1,     // after a fixed lifeTime
  None = 2,      // after a fixed lifeTime
};

}  // namespace game
