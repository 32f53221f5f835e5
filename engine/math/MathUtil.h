#pragma once

// Scalar and vector helpers. Including this header brings in the whole math toolkit:
// the types (MathTypes.h), degree angles (Angles.h) and rotations (Rotation.h).

#include <cstdint>
#include <limits>

#include "engine/math/Angles.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Rotation.h"

namespace engine {

// --- scalars ---

float Clamp(float value, float min, float max);
int32_t Clamp(int32_t value, int32_t min, int32_t max);
float Clamp01(float value);

// t is clamped to [0, 1].
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where value sits between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);

// Steps current toward target by at most maxDelta; never overshoots.
float MoveTowards(float current, float target, float maxDelta);

// Relative comparison (about six significant digits), so it works for large and small values
// alike; values within a few denormals of zero compare equal to zero.
bool Approximately(float a, float b);

// Critically damped spring toward target (the usual game-engine smoothing). currentVelocity
// is carried between calls by the caller. A zero or negative deltaTime changes nothing.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime, float maxSpeed = std::numeric_limits<float>::infinity());
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                   float deltaTime, float maxSpeed = std::numeric_limits<float>::infinity());

// --- vectors ---

float Magnitude(Vector3 v);
float SqrMagnitude(Vector3 v);
float Distance(Vector3 a, Vector3 b);

// v scaled to length 1, or the zero vector when |v| <= kNormalizeEpsilon (never NaN).
Vector3 Normalize(Vector3 v);

// t is clamped to [0, 1].
Vector3 Lerp(Vector3 a, Vector3 b, float t);
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);

// Steps current toward target by at most maxDistanceDelta; lands exactly on target.
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);

// Unsigned angle between two directions in degrees, [0, 180]; 0 if either is zero.
float Angle(Vector3 from, Vector3 to);

// v shortened to maxLength if it is longer.
Vector3 ClampMagnitude(Vector3 v, float maxLength);

}  // namespace engine
