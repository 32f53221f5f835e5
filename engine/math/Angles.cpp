#include "engine/math/Angles.h"

#include <cmath>

#include "engine/math/MathUtil.h"

namespace engine {

float NormalizeAngle(float degrees) {
    float result = std::fmod(degrees, 360.0f);
    if (result < 0.0f) result += 360.0f;
    // A tiny negative input rounds up to exactly 360 after the add.
    if (result >= 360.0f) result -= 360.0f;
    // Fold -0 into +0 so callers never see a negative sign.
    return result + 0.0f;
}

float DeltaAngle(float current, float target) {
    const float delta = NormalizeAngle(target - current);
    return delta > 180.0f ? delta - 360.0f : delta;
}

float LerpAngle(float a, float b, float t) {
    return NormalizeAngle(a + DeltaAngle(a, b) * Clamp01(t));
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (std::abs(delta) <= maxDelta) return NormalizeAngle(target);
    return NormalizeAngle(current + std::copysign(maxDelta, delta));
}

}  // namespace engine
