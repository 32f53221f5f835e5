#include "engine/random/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// Fixed stream (the reference generator's demo stream 54), so one seed is all a run needs.
constexpr uint64_t kIncrement = (54ULL << 1u) | 1u;

}  // namespace

RandomSource::RandomSource(uint64_t seed) { Seed(seed); }

void RandomSource::Seed(uint64_t seed) {
    // Standard PCG32 seeding: step once, mix the seed in, step again.
    state = 0;
    NextUInt();
    state += seed;
    NextUInt();
}

uint32_t RandomSource::NextUInt() {
    const uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

uint32_t RandomSource::NextBelow(uint32_t bound) {
    // Reject the few lowest outputs that would make some results more likely than others.
    const uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const uint32_t r = NextUInt();
        if (r >= threshold) return r % bound;
    }
}

int32_t RandomSource::Range(int32_t min, int32_t max) {
    // Spans up to 2^32 - 1 fit in uint32 once computed in 64 bits.
    if (max > min) {
        const auto span = static_cast<uint32_t>(int64_t{max} - int64_t{min});
        return static_cast<int32_t>(int64_t{min} + NextBelow(span));
    }
    if (max < min) {
        const auto span = static_cast<uint32_t>(int64_t{min} - int64_t{max});
        return static_cast<int32_t>(int64_t{min} - NextBelow(span));
    }
    return min;
}

float RandomSource::Range(float min, float max) { return MapToRange(Value(), min, max); }

float RandomSource::Value() { return UnitFromBits(NextUInt()); }

bool RandomSource::Chance(float probability) {
    // [0, 1) here, so probability 1 always wins and 0 never does.
    const float roll = static_cast<float>(NextUInt() >> 8u) / 16777216.0f;
    return roll < probability;
}

// Squared lengths are summed in double: float products are exact there, so the accept test
// gives the same answer whether or not the compiler fuses the multiply-adds.
Vector2 RandomSource::InsideUnitCircle() {
    // Rejection from the square: uniform, and no sin/cos whose results differ between libms.
    for (;;) {
        const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (double(p.x) * p.x + double(p.y) * p.y <= 1.0) return p;
    }
}

Vector3 RandomSource::InsideUnitSphere() {
    for (;;) {
        const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z <= 1.0) return p;
    }
}

Vector3 RandomSource::OnUnitSphere() {
    for (;;) {
        const Vector3 p = InsideUnitSphere();
        const double sqrLength = double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z;
        // Points very near the centre lose direction precision; draw again.
        if (sqrLength > 1e-4) {
            const double length = std::sqrt(sqrLength);
            return {float(p.x / length), float(p.y / length), float(p.z / length)};
        }
    }
}

float RandomSource::UnitFromBits(uint32_t bits) {
    // 24 bits fill a float mantissa exactly, so every step of the grid is representable.
    return static_cast<float>(bits >> 8u) / 16777215.0f;
}

float RandomSource::MapToRange(float unit, float min, float max) {
    if (unit >= 1.0f) return max;
    // An explicit fused multiply-add rounds once on every platform; a plain a * b + c may or
    // may not be fused by the compiler, which would change the sequence between builds.
    const float value = std::fma(max - min, unit, min);
    // Rounding may push an interior point a hair past an end.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

}  // namespace engine
