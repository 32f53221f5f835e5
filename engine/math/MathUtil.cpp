/*
 * Scalar and vector helpers for clamping, interpolating, stepping toward a target and spring
 * smoothing. They keep no state of their own: a SmoothDamp caller stores the velocity and passes
 * the same variable back on each step. Vector steps and limits work on the length, so the
 * direction of the move is kept.
 */
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Expects min <= max. NaN fails both comparisons and comes back unchanged.
float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int32_t Clamp(int32_t value, int32_t min, int32_t max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// A t outside [0, 1] extrapolates: from 10 to 20 with t = 1.5 gives 25.
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float value) {
    // Equal ends would divide by zero. Otherwise 15 between 10 and 20 gives 0.5, and 25 is clamped
    // to 1.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    const float delta = target - current;
    // Landing on the target exactly prevents overshoot: with a step of 3 toward 10, 0 becomes 3
    // and 9 becomes 10. Pass a non-negative maxDelta, since copysign uses only its size.
    if (std::abs(delta) <= maxDelta) return target;
    return current + std::copysign(maxDelta, delta);
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger input, about 0.001 near 1000. Its tiny floor lets two
    // zeros pass the strict comparison below.
    const float scale = std::max(std::abs(a), std::abs(b));
    const float tolerance =
        std::max(1e-6f * scale, 8.0f * std::numeric_limits<float>::denorm_min());
    return std::abs(b - a) < tolerance;
}

namespace {
// The spring's stiffness and this step's decay for a smoothing time.
struct SpringStep {
    float omega;
    float decay;
};

SpringStep MakeSpringStep(float& smoothTime, float deltaTime) {
    // Written back through the reference, so the caller's speed limit uses the same floored value;
    // the floor also keeps omega finite.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    // Cheap Taylor fit of exp(-omega * dt); accurate enough for frame-sized steps.
    const float x = omega * deltaTime;
    // For smoothTime 0.5 and deltaTime 0.1, omega is 4, x is 0.4 and decay is about 0.670.
    return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}
}  // namespace

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime, float maxSpeed) {
    // Written as a negation so that NaN also returns here, with the velocity untouched.
    if (!(deltaTime > 0.0f)) return current;
    const auto [omega, decay] = MakeSpringStep(smoothTime, deltaTime);

    const float originalTarget = target;
    // Limits the gap the spring sees: maxSpeed 10 and smoothTime 0.5 allow 5, so going from 0 to
    // 20 aims at 5 this step. The overshoot test still needs the original target.
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    // One step of a critically damped spring, with change as the offset from the target. From rest
    // at 0 toward 10, with omega 4, deltaTime 0.1 and decay 0.670, temp is -4, the velocity
    // becomes about 10.7 and the output about 0.62.
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // The fit can overshoot a moving target; settle on it instead.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    const auto [omega, decay] = MakeSpringStep(smoothTime, deltaTime);

    const Vector3 originalTarget = target;
    // The speed limit applies to the whole vector, not per axis.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;

    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;

    // Passed the target this step: stop on it.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        // The dot product is positive when the output lies beyond the target as seen from the
        // start, whatever the direction of travel.
        output = originalTarget;
        currentVelocity = kZero;
    }
    return output;
}

float Magnitude(Vector3 v) { return std::sqrt(SqrMagnitude(v)); }

float SqrMagnitude(Vector3 v) { return glm::dot(v, v); }

float Distance(Vector3 a, Vector3 b) { return Magnitude(b - a); }

Vector3 Normalize(Vector3 v) {
    const float length = Magnitude(v);
    // Very short vectors give zero instead of a direction, so callers cannot assume a result of
    // length 1.
    if (length > kNormalizeEpsilon) return v / length;
    return kZero;
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float distance = Magnitude(delta);
    // The zero test keeps the division below valid whatever the step. Going from the origin to (3,
    // 4, 0) with a step of 1, the distance is 5 and the result (0.6, 0.8, 0).
    if (distance == 0.0f || distance <= maxDistanceDelta) return target;
    return current + delta * (maxDistanceDelta / distance);
}

float Angle(Vector3 from, Vector3 to) {
    // atan2 stays accurate for nearly parallel vectors, where acos of the dot does not.
    const float sine = Magnitude(glm::cross(from, to));
    // Sine and cosine both carry the product of the two lengths, which cancels in atan2, so inputs
    // need not be normalised. The result is unsigned, from 0 to 180 degrees.
    const float cosine = glm::dot(from, to);
    return std::atan2(sine, cosine) * kRad2Deg;
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    const float sqrLength = SqrMagnitude(v);
    // Comparing squares saves the root for vectors within the limit, and a zero vector returns
    // here before the division. With a limit of 2.5, (3, 4, 0) becomes (1.5, 2, 0).
    if (sqrLength <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqrLength));
}

}  // namespace engine
