#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// An upright sphere or capsule that can only slide on the ground plane: its
// core is the vertical segment centre ± halfCore.
struct RoundBody {
  glm::vec3 center{0.0f};
  glm::vec2 velocity{0.0f};     // x, z
  // What undoes its overlaps over the coming step, on top of `velocity`: the
  // caller moves the body by both and then takes this off again, so a body
  // pushed out of an overlap code moved it into does not keep drifting.
  glm::vec2 pushVelocity{0.0f};
  glm::vec2 inverseMass{0.0f};  // per axis x, z; 0 on a frozen axis
  float radius = 0.0f;
  float halfCore = 0.0f;
  uint32_t layerBit = 0;
  uint32_t collisionMask = 0;
  uint32_t id = 0;  // stable across steps and unique: pairs carry their push over by it
  // Something immovable it touches (a wall, a kinematic body), as the unit
  // ground-plane direction pointing away from it: the body is not pushed
  // further into it. Touching two from different sides pins it.
  glm::vec2 blocked{0.0f};
  bool pinned = false;
  bool moved = false;  // set when the solve changed its position or velocity

  void Block(glm::vec2 away);
};

// A pair within touching distance when the solve began.
struct RoundTouch {
  uint32_t first = 0;  // indices into the bodies
  uint32_t second = 0;
  glm::vec3 point{0.0f};                   // between the two surfaces
  glm::vec3 normal{1.0f, 0.0f, 0.0f};      // from first towards second
  float separation = 0.0f;                 // negative while they overlap
  // It touched on the solve before too (when that solve was the step before).
  bool lasting = false;
};

struct RoundSeparationSettings {
  int iterations = 4;
  // Overlap left alone, so resting neighbours do not jitter.
  float slop = 0.005f;
  // Share of the remaining overlap removed per pass.
  float relaxation = 0.5f;
  // Pairs this far apart are kept for the passes: corrections may close the gap.
  float margin = 0.05f;
  // Pairs closer than this count as touching.
  float touchDistance = 0.01f;
  // Share of an overlap the push velocities are made to undo over the step.
  float pressure = 0.3f;
  // Share of last step's push between a pair that it starts with: a pressed
  // crowd holds its shape without solving the whole pile again every step.
  float warmStart = 0.85f;
};

// Pushes overlapping round bodies apart on the ground plane: finds the pairs
// on a flat grid rebuilt per call, then a few Gauss-Seidel passes move each
// overlapping pair apart along the horizontal normal, split by inverse mass,
// and remove the part of their relative velocity that would drive them
// together within the step (sequential impulses, warm started from the
// pair's push of the step before). What undoes an overlap goes to the push
// velocities, which last one step (split impulses): an overlap is an error
// to mend, not momentum.
// Bodies that cannot move in height meet only sideways, so this is the whole
// contact between two of them. The order of the bodies fixes the result.
class RoundSeparation {
 public:
  // `seconds` is the step the velocities will be integrated over;
  // `followsLastSolve`: the last call was the step before, so its touches
  // tell which of these are lasting.
  void Solve(std::span<RoundBody> bodies, const RoundSeparationSettings& settings, float seconds,
             std::vector<RoundTouch>& touches, bool followsLastSolve = true);

 private:
  struct Pair {
    uint32_t a = 0;
    uint32_t b = 0;
    float targetSquared = 0.0f;  // horizontal distance² they must keep, slop taken off
    float target = 0.0f;         // and its root, taken once rather than every pass
    float touching = 0.0f;       // horizontal distance at which they touch
    float apartSquared = 0.0f;   // horizontal distance² at which they are surely apart
    float impulse = 0.0f;        // accumulated push along the normal, never negative
    float overlapImpulse = 0.0f; // the same for the push velocities
    uint64_t key = 0;
    uint32_t touch = kNoTouch;   // its entry in the touches, if it touches
  };
  struct Carried {
    uint64_t key = 0;
    float impulse = 0.0f;
    float overlapImpulse = 0.0f;
    bool touched = false;
  };
  static constexpr uint32_t kNoTouch = 0xffffffffu;
  struct Span {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
  };
  struct Entry {
    uint32_t body = 0;
    uint32_t cell = 0;  // tells the cells sharing a bucket apart
  };

  void FindPairs(std::span<RoundBody> bodies, const RoundSeparationSettings& settings, std::vector<RoundTouch>& touches);
  void TryPair(std::span<RoundBody> bodies, uint32_t a, uint32_t b, const RoundSeparationSettings& settings,
               std::vector<RoundTouch>& touches);

  void OrderInWaves(size_t bodyCount);
  void WarmStart(std::span<RoundBody> bodies, float share, bool followsLastSolve, std::vector<RoundTouch>& touches);
  void Remember();

  std::vector<Pair> pairs;
  std::vector<Carried> carried;  // last step's pushes, open addressing by key
  std::vector<Span> spans;
  std::vector<uint32_t> oversized;
  std::vector<uint32_t> bucketStart;
  std::vector<Entry> entries;
  std::vector<float> radii;
  std::vector<uint32_t> nextWave;   // per body: the first wave its next pair may join
  std::vector<uint32_t> pairWave;
  std::vector<uint32_t> waveStart;
  std::vector<Pair> ordered;
  float cellSize = 1.0f;
  float inverseCellSize = 1.0f;
};

}  // namespace engine
