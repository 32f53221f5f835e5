#pragma once

#include <cstdint>

#include "engine/math/MathTypes.h"

namespace engine {

// Seeded random numbers for one World. The same seed gives the same sequence on every
// platform and standard library: the generator is PCG32 (XSH-RR, 64-bit state, stream 54)
// and every range mapping below is our own integer or IEEE float arithmetic, with no
// <random> distributions and no libm transcendentals.
//
// Ranges: integer ranges exclude the maximum, float ranges include both ends.
class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1);

    // Restarts the sequence; a source re-seeded with s continues exactly like RandomSource(s).
    void Seed(uint64_t seed);

    // The raw 32-bit output.
    uint32_t NextUInt();

    // min <= result < max. If max == min, returns min. If max < min the roles swap but the
    // first argument is still the included end: Range(5, 1) gives 2, 3, 4 or 5.
    int32_t Range(int32_t min, int32_t max);

    // Uniform in [min, max], both ends included; equals MapToRange(Value(), min, max).
    float Range(float min, float max);

    // Uniform in [0, 1], both ends included; equals UnitFromBits(NextUInt()).
    float Value();

    // True with the given probability (<= 0 never, >= 1 always). Always consumes exactly one
    // draw, so tuning a probability does not shift the rest of the run's sequence.
    bool Chance(float probability);

    // Uniform points: inside (or on) the unit disc / ball, and on the unit sphere.
    Vector2 InsideUnitCircle();
    Vector3 InsideUnitSphere();
    Vector3 OnUnitSphere();

    // The fixed mappings Value() and Range(float, float) use, exposed so their ends can be
    // checked. UnitFromBits keeps the top 24 bits: 0 maps to 0.0, 0xFFFFFFFF to 1.0.
    static float UnitFromBits(uint32_t bits);
    // unit 0 gives exactly min, unit 1 exactly max; the result never leaves [min, max].
    static float MapToRange(float unit, float min, float max);

private:
    // Uniform in [0, bound) without modulo bias; bound must be > 0.
    uint32_t NextBelow(uint32_t bound);

    uint64_t state = 0;
};

}  // namespace engine
