#pragma once

// The engine's vocabulary types. GLM does the arithmetic; these names let engine and game
// code read the same way. Axes: +x right, +y up, +z forward.
//
// Note: GLM leaves vectors and quaternions uninitialised when default-constructed, so always
// give them a value (kZero, kIdentityRotation, ...).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix3x3 = glm::mat3;
using Matrix4x4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Vectors shorter than this count as zero when normalising.
inline constexpr float kNormalizeEpsilon = 1e-5f;

inline constexpr Vector3 kZero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 kOne{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kLeft{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kDown{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 kBack{0.0f, 0.0f, -1.0f};

// GLM's constructor order is (w, x, y, z).
inline constexpr Quaternion kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
