#pragma once

// Angles in degrees. Every angle these return is normalised to [0, 360), except DeltaAngle,
// which is a signed difference. Compare angles with DeltaAngle, not ==.

namespace engine {

// [0, 360): NormalizeAngle(-90) == 270, NormalizeAngle(360) == 0.
float NormalizeAngle(float degrees);

// Shortest signed turn from current to target, in (-180, 180].
float DeltaAngle(float current, float target);

// Interpolates along the shortest turn; t is clamped to [0, 1]. Result in [0, 360).
float LerpAngle(float a, float b, float t);

// Turns current toward target along the shortest way by at most maxDelta degrees, never
// past it. Result in [0, 360).
float MoveTowardsAngle(float current, float target, float maxDelta);

}  // namespace engine
