/*
 * Supplies gtest assertion results that compare vectors and quaternions within a tolerance and
 * print both values on failure. Describe turns a value into text, and the checks use it for their
 * messages, as do the tests for their traces. Everything is inline because several test sources
 * include this header.
 */
#pragma once

// gtest helpers for vectors and rotations, shared by the math tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/math/MathUtil.h"

namespace engine::test {

inline std::string Describe(Vector3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

inline std::string Describe(Quaternion q) {
    std::ostringstream out;
    out << "quat(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ") euler "
        << Describe(ToEulerAngles(q));
    return out.str();
}

inline ::testing::AssertionResult VectorNear(Vector3 actual, Vector3 expected,
                                             float tolerance = 1e-5f) {
    const Vector3 d = actual - expected;
    // The tolerance applies to each component, not to the distance. A NaN component fails its
    // comparison, so NaN is reported as a failure.
    if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << Describe(actual) << ", expected " << Describe(expected);
}

// Same rotation (q and -q count as equal), to within toleranceDegrees. Measured here in
// double, independently of the engine's own Angle().
inline ::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected,
                                               double toleranceDegrees = 1e-3) {
    // Float would be too coarse here: at the default 1e-3 degrees the cosine differs from 1 by
    // about 4e-11, far below float precision.
    const auto dot4 = [](Quaternion a, Quaternion b) {
        return double(a.w) * b.w + double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    };
    const double dot = dot4(actual, expected);
    const double lengths = std::sqrt(dot4(actual, actual) * dot4(expected, expected));
    // The absolute value makes q and -q equal. Dividing by the lengths allows for inputs that are
    // not quite unit, and the cap at 1 keeps rounding from pushing acos outside its domain.
    const double cosine = std::min(1.0, std::abs(dot) / lengths);
    // The dot product gives the cosine of half the turn, hence the factor 2. Identity against a 90
    // degree yaw has dot 0.7071, acos gives 45, and doubling gives 90.
    const double angle = 2.0 * std::acos(cosine) * 180.0 / 3.14159265358979323846;
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " deg: got "
                                         << Describe(actual) << ", expected "
                                         << Describe(expected);
}

inline ::testing::AssertionResult IsUnit(Quaternion q) {
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (std::abs(length - 1.0f) <= 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Describe(q) << " has length " << length;
}

}  // namespace engine::test
