#pragma once

// Rotations as unit quaternions. Euler angles are in degrees and apply Z first, then X, then
// Y (roll, pitch, yaw): Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) *
// AngleAxis(z, forward). Positive angles follow GLM: +90 about +y turns forward into right,
// +90 about +x turns forward into down, +90 about +z turns right into up.

#include "engine/math/MathTypes.h"

namespace engine {

Quaternion Euler(float x, float y, float z);
Quaternion Euler(Vector3 degrees);

// Inverse of Euler: each angle in [0, 360). At the poles (x = 90 or 270) yaw and roll turn
// about the same axis, so z is reported as 0 and y carries the whole turn.
Vector3 ToEulerAngles(Quaternion q);

// Rotation of `degrees` about `axis` (need not be unit length). A zero axis gives identity.
Quaternion AngleAxis(float degrees, Vector3 axis);

// Shortest turn that takes direction `from` onto `to`. Zero vectors give identity.
Quaternion FromToRotation(Vector3 from, Vector3 to);

// Rotation whose +z is `forward` and whose +y is as close to `up` as possible
// (right = cross(up, forward)). Zero forward gives identity; forward parallel to up gives
// the shortest turn from +z onto forward.
Quaternion LookRotation(Vector3 forward, Vector3 up = kUp);

// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
Quaternion Slerp(Quaternion a, Quaternion b, float t);
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);

// Turns `from` toward `to` by at most maxDegrees, never past it.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);

// Angle in degrees, [0, 180], of the turn that takes a to b.
float Angle(Quaternion a, Quaternion b);

// The rotated local axes.
Vector3 Forward(Quaternion q);
Vector3 Right(Quaternion q);
Vector3 Up(Quaternion q);

}  // namespace engine
