#include "engine/math/Rotation.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.h"

namespace engine {

namespace {

// Below this cos(pitch) the yaw and roll axes are treated as one (gimbal pole). Small
// enough that snapping roll to 0 moves the result by well under 0.01 degree.
constexpr double kPoleCosine = 1e-5;

float DegreesFromRadians(double radians) {
    return NormalizeAngle(static_cast<float>(radians * (180.0 / 3.14159265358979323846)));
}

}  // namespace

Quaternion Euler(float x, float y, float z) {
    const Quaternion qx = glm::angleAxis(x * kDeg2Rad, kRight);
    const Quaternion qy = glm::angleAxis(y * kDeg2Rad, kUp);
    const Quaternion qz = glm::angleAxis(z * kDeg2Rad, kForward);
    return qy * qx * qz;
}

Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 ToEulerAngles(Quaternion q) {
    // Work in double on the rotation matrix M = Ry * Rx * Rz; its entries give the angles:
    //   M12 = -sin x,  M02 / M22 = tan y,  M10 / M11 = tan z.
    double w = q.w, x = q.x, y = q.y, z = q.z;
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (norm == 0.0) return kZero;
    w /= norm;
    x /= norm;
    y /= norm;
    z /= norm;

    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m20 = 2.0 * (x * z - w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    const double cosPitch = std::hypot(m10, m11);
    const double pitch = std::atan2(-m12, cosPitch);
    double yaw = 0.0;
    double roll = 0.0;
    if (cosPitch > kPoleCosine) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: put the whole turn into yaw.
        yaw = std::atan2(-m20, m00);
    }
    return {DegreesFromRadians(pitch), DegreesFromRadians(yaw), DegreesFromRadians(roll)};
}

Quaternion AngleAxis(float degrees, Vector3 axis) {
    const Vector3 unitAxis = Normalize(axis);
    if (unitAxis == kZero) return kIdentityRotation;
    return glm::angleAxis(degrees * kDeg2Rad, unitAxis);
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = Normalize(from);
    const Vector3 b = Normalize(to);
    if (a == kZero || b == kZero) return kIdentityRotation;

    const float cosine = glm::dot(a, b);
    if (cosine < -0.999999f) {
        // Opposite directions: any perpendicular axis will do; prefer turning about up.
        Vector3 axis = Normalize(glm::cross(a, glm::cross(kUp, a)));
        if (axis == kZero) axis = Normalize(glm::cross(a, kRight));
        return glm::angleAxis(kPi, axis);
    }
    // Half-way quaternion: no trigonometry, stable for small angles.
    return glm::normalize(Quaternion(1.0f + cosine, glm::cross(a, b)));
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = Normalize(forward);
    if (f == kZero) return kIdentityRotation;

    const Vector3 r = Normalize(glm::cross(Normalize(up), f));
    if (r == kZero) return FromToRotation(kForward, f);

    const Vector3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(Matrix3x3(r, u, f)));
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float cosine = glm::dot(a, b);
    // q and -q are the same rotation; flip so we take the shorter arc.
    if (cosine < 0.0f) {
        b = -b;
        cosine = -cosine;
    }
    if (cosine > 0.9999f) {
        // Nearly equal: sin(angle) is too small to divide by; a straight blend is exact enough.
        return glm::normalize(a + (b - a) * t);
    }
    const float angle = std::acos(cosine);
    const float wa = std::sin((1.0f - t) * angle);
    const float wb = std::sin(t * angle);
    return glm::normalize((a * wa + b * wb) / std::sin(angle));
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= maxDegrees) return to;
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

float Angle(Quaternion a, Quaternion b) {
    // The turn from a to b is conj(a) * b; its half-angle comes from the vector and scalar
    // parts. atan2 keeps small angles accurate and ignores any common scale.
    const Quaternion delta = glm::conjugate(a) * b;
    const float vectorLength = Magnitude(Vector3(delta.x, delta.y, delta.z));
    return 2.0f * std::atan2(vectorLength, std::abs(delta.w)) * kRad2Deg;
}

Vector3 Forward(Quaternion q) { return q * kForward; }
Vector3 Right(Quaternion q) { return q * kRight; }
Vector3 Up(Quaternion q) { return q * kUp; }

}  // namespace engine
