#include "engine/physics/RoundSeparation.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

namespace {

// A body covering more cells than this is checked against every body
// instead: a rare giant must not flood the grid.
constexpr int64_t kOversizedCells = 64;
constexpr float kCoincident = 1e-6f;
// A gap this wide counts as open beyond doubt when the pass looks for pairs
// it can leave alone.
constexpr float kApart = 1e-3f;
// How far ahead the passes ask for the bodies of a pair: in waves (see
// OrderInWaves) the pairs are scattered over the crowd.
constexpr size_t kPrefetchAhead = 8;

// Packs the low 16 bits of both coordinates: x = 1, z = -1 gives 0x0001ffff. Cells 65536 apart
// share a tag, which costs only a wasted candidate because TryPair tests the real distance.
uint32_t CellTag(int x, int z) { return uint32_t(x) << 16 ^ (uint32_t(z) & 0xffffu); }

// The mask must be a power of two minus one. Different cells may land in one bucket, so callers
// have to compare tags as well.
size_t BucketOf(int x, int z, size_t mask) {
  const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u;
  return (h ^ (h >> 15)) & mask;
}

// Two bodies on the same spot: any direction will do, as long as it is the
// same on every run and differs between pairs, so a heap spreads out.
glm::vec2 FallbackNormal(uint32_t a, uint32_t b) {
  const float angle = 2.3999632f * float((a * 7919u + b) % 1024u);
  return {std::cos(angle), std::sin(angle)};
}

// Picks the slot from the higher bits of the product, where all of the key's lower bits have mixed
// in. The mask must be the table size minus one, with a power of two as size.
size_t SlotOf(uint64_t key, size_t mask) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 24) & mask; }

// How a body gives way when pushed along `direction`, scaled by its inverse
// mass: nothing on frozen axes, nothing into what blocks it.
glm::vec2 Give(const RoundBody& body, glm::vec2 direction) {
  if (body.pinned) return glm::vec2(0.0f);
  glm::vec2 move = body.inverseMass * direction;
  // A negative dot product means the move heads into the blocker, and only that part is removed,
  // so the body can still slide along it. With inverse mass (1, 1), blocked (1, 0) and direction
  // (-1, 0) nothing is left.
  const float into = glm::dot(move, body.blocked);
  if (into < 0.0f) move -= into * body.blocked;
  return move;
}

}  // namespace

void RoundBody::Block(glm::vec2 away) {
  if (blocked == glm::vec2(0.0f)) {
    // Only the first direction is kept. Later ones within about 18 degrees of it (cosine 0.95)
    // count as the same wall, while one at a right angle has dot product 0 and pins the body.
    blocked = away;
  } else if (glm::dot(blocked, away) < 0.95f) {
    pinned = true;
  }
}

void RoundSeparation::Solve(std::span<RoundBody> bodies, const RoundSeparationSettings& settings, float seconds,
                            std::vector<RoundTouch>& touches, bool followsLastSolve) {
  touches.clear();
  pairs.clear();
  if (bodies.size() >= 2) FindPairs(bodies, settings, touches);
  if (pairs.empty()) {
    carried.clear();
    return;
  }
  WarmStart(bodies, std::clamp(settings.warmStart, 0.0f, 1.0f), followsLastSolve, touches);
  const float relaxation = std::clamp(settings.relaxation, 0.0f, 1.0f);
  const float inverseSeconds = seconds > 0.0f ? 1.0f / seconds : 0.0f;
  OrderInWaves(bodies.size());
  const size_t pairCount = pairs.size();
  for (int pass = 0; pass < settings.iterations; ++pass) {
    for (size_t k = 0; k < pairCount; ++k) {
      if (k + kPrefetchAhead < pairCount) {
        __builtin_prefetch(&bodies[pairs[k + kPrefetchAhead].a]);
        __builtin_prefetch(&bodies[pairs[k + kPrefetchAhead].b]);
      }
      Pair& pair = pairs[k];
      RoundBody& a = bodies[pair.a];
      RoundBody& b = bodies[pair.b];
      const glm::vec2 delta(b.center.x - a.center.x, b.center.z - a.center.z);
      const float squared = glm::dot(delta, delta);
      // Apart by more than a hair, moving apart, and neither pushing the
      // other: the pass below would change nothing, so it costs nothing.
      if (pair.impulse == 0.0f && pair.overlapImpulse == 0.0f && squared >= pair.apartSquared &&
          glm::dot(b.velocity - a.velocity, delta) >= 0.0f) {
        continue;
      }
      const float distance = std::sqrt(squared);
      const glm::vec2 normal = distance > kCoincident ? delta / distance : FallbackNormal(pair.a, pair.b);
      // How far each gives way per unit of push: inverse mass along the
      // normal, frozen axes and blocking walls taken out.
      const glm::vec2 giveA = Give(a, -normal);
      const glm::vec2 giveB = Give(b, normal);
      const float weight = glm::dot(giveB - giveA, normal);
      if (!(weight > 1e-12f)) continue;
      if (squared < pair.targetSquared) {
        const float push = relaxation * (pair.target - distance) / weight;
        a.center.x += giveA.x * push;
        a.center.z += giveA.y * push;
        b.center.x += giveB.x * push;
        b.center.z += giveB.y * push;
        a.moved = b.moved = true;
      }
      // They may close the gap still open within the step, no more.
      const float open = distance - pair.touching;
      const float approach = glm::dot(b.velocity - a.velocity, normal) + std::max(0.0f, open) * inverseSeconds;
      const float total = std::max(0.0f, pair.impulse - approach / weight);
      const float impulse = total - pair.impulse;
      pair.impulse = total;
      if (impulse != 0.0f) {
        a.velocity += giveA * impulse;
        b.velocity += giveB * impulse;
        a.moved = b.moved = true;
      }
      // Overlapping: the push velocities undo a share of it within the step
      // (and a push carried over to a pair no longer overlapping is taken back).
      if (open < 0.0f || pair.overlapImpulse > 0.0f) {
        const float overlap = std::min(0.0f, open + settings.slop) * settings.pressure;
        const float closing = glm::dot(b.pushVelocity - a.pushVelocity, normal) + overlap * inverseSeconds;
        const float pushTotal = std::max(0.0f, pair.overlapImpulse - closing / weight);
        const float push = pushTotal - pair.overlapImpulse;
        pair.overlapImpulse = pushTotal;
        if (push != 0.0f) {
          a.pushVelocity += giveA * push;
          b.pushVelocity += giveB * push;
          a.moved = b.moved = true;
        }
      }
    }
  }
  Remember();
}

// What a pass does to a body depends only on the order in which that body's
// pairs come, not on how the pairs of different bodies interleave. In grid
// order one pair after another shares a body, so each waits for the one
// before to finish. Laid out in waves instead (each pair in the first wave
// after every earlier pair of either of its bodies, keeping their order
// within a wave) every body meets its pairs in the same order, so the
// results are the same bit for bit, and the pairs of a wave, sharing no
// body, do not wait for each other.
void RoundSeparation::OrderInWaves(size_t bodyCount) {
  nextWave.assign(bodyCount, 0);
  pairWave.resize(pairs.size());
  uint32_t waves = 0;
  for (size_t k = 0; k < pairs.size(); ++k) {
    const Pair& pair = pairs[k];
    const uint32_t wave = std::max(nextWave[pair.a], nextWave[pair.b]);
    pairWave[k] = wave;
    nextWave[pair.a] = nextWave[pair.b] = wave + 1;
    waves = std::max(waves, wave + 1);
  }
  waveStart.assign(size_t(waves) + 1, 0);
  for (uint32_t wave : pairWave) ++waveStart[wave + 1];
  for (uint32_t wave = 0; wave < waves; ++wave) waveStart[wave + 1] += waveStart[wave];
  ordered.resize(pairs.size());
  for (size_t k = 0; k < pairs.size(); ++k) ordered[waveStart[pairWave[k]]++] = pairs[k];
  pairs.swap(ordered);
}

void RoundSeparation::WarmStart(std::span<RoundBody> bodies, float share, bool followsLastSolve,
                                std::vector<RoundTouch>& touches) {
  if (carried.empty()) return;
  const size_t mask = carried.size() - 1;
  for (Pair& pair : pairs) {
    size_t slot = SlotOf(pair.key, mask);
    while (carried[slot].key != 0 && carried[slot].key != pair.key) slot = (slot + 1) & mask;
    if (carried[slot].key != pair.key) continue;
    if (pair.touch != kNoTouch) touches[pair.touch].lasting = followsLastSolve && carried[slot].touched;
    if (share <= 0.0f) continue;
    pair.impulse = share * carried[slot].impulse;
    pair.overlapImpulse = share * carried[slot].overlapImpulse;
    if (pair.impulse <= 0.0f && pair.overlapImpulse <= 0.0f) continue;
    RoundBody& a = bodies[pair.a];
    RoundBody& b = bodies[pair.b];
    const glm::vec2 delta(b.center.x - a.center.x, b.center.z - a.center.z);
    const float distance = glm::length(delta);
    const glm::vec2 normal = distance > kCoincident ? delta / distance : FallbackNormal(pair.a, pair.b);
    const glm::vec2 giveA = Give(a, -normal);
    const glm::vec2 giveB = Give(b, normal);
    a.velocity += giveA * pair.impulse;
    b.velocity += giveB * pair.impulse;
    a.pushVelocity += giveA * pair.overlapImpulse;
    b.pushVelocity += giveB * pair.overlapImpulse;
    a.moved = b.moved = true;
  }
}

void RoundSeparation::Remember() {
  carried.assign(std::bit_ceil(std::max<size_t>(16, 2 * pairs.size())), Carried{});
  const size_t mask = carried.size() - 1;
  for (const Pair& pair : pairs) {
    const bool touched = pair.touch != kNoTouch;
    if ((pair.impulse <= 0.0f && pair.overlapImpulse <= 0.0f && !touched) || pair.key == 0) continue;
    size_t slot = SlotOf(pair.key, mask);
    while (carried[slot].key != 0) slot = (slot + 1) & mask;
    carried[slot] = Carried{pair.key, std::max(0.0f, pair.impulse), std::max(0.0f, pair.overlapImpulse), touched};
  }
}

// Expects at least two bodies, which Solve checks, since the median below reads an element. Bodies
// are entered in the cells their padded squares cover, and only those sharing a cell are compared,
// apart from oversized ones.
void RoundSeparation::FindPairs(std::span<RoundBody> bodies, const RoundSeparationSettings& settings,
                                std::vector<RoundTouch>& touches) {
  const size_t count = bodies.size();
  // Cells fit the typical body with the margin, so it covers at most 2 x 2.
  radii.resize(count);
  for (size_t i = 0; i < count; ++i) radii[i] = bodies[i].radius;
  // The median keeps a few giants from inflating the cells. This reorders radii, which afterwards
  // no longer lines up with the bodies.
  std::nth_element(radii.begin(), radii.begin() + ptrdiff_t(count / 2), radii.end());
  const float margin = std::max(settings.margin, settings.touchDistance);
  // The lower limit avoids dividing by zero when radii and margin are all 0.
  cellSize = std::max(2.0f * radii[count / 2] + margin, 1e-3f);
  inverseCellSize = 1.0f / cellSize;

  spans.resize(count);
  oversized.clear();
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    const RoundBody& body = bodies[i];
    // Half the margin on each side makes two squares overlap whenever the bodies are within the
    // reach plus margin that TryPair accepts.
    const float half = body.radius + 0.5f * margin;
    Span span{int(std::floor((body.center.x - half) * inverseCellSize)),
              int(std::floor((body.center.z - half) * inverseCellSize)),
              int(std::floor((body.center.x + half) * inverseCellSize)),
              int(std::floor((body.center.z + half) * inverseCellSize))};
    const int64_t cells = int64_t(span.x1 - span.x0 + 1) * int64_t(span.z1 - span.z0 + 1);
    if (!(cells > 0 && cells <= kOversizedCells)) {
      oversized.push_back(uint32_t(i));
      // An empty span (x1 below x0) keeps the body out of the grid loops and also marks it as
      // oversized for the last loop.
      span = Span{};
    } else {
      total += size_t(cells);
    }
    spans[i] = span;
  }

  // Counting sort of (body, cell) entries into hashed buckets; bodies stay in
  // order within a bucket, so the pair order depends on positions only.
  const size_t buckets = std::bit_ceil(std::max<size_t>(16, 2 * total));
  const size_t mask = buckets - 1;
  bucketStart.assign(buckets + 1, 0);
  for (size_t i = 0; i < count; ++i) {
    const Span& span = spans[i];
    for (int x = span.x0; x <= span.x1; ++x) {
      for (int z = span.z0; z <= span.z1; ++z) ++bucketStart[BucketOf(x, z, mask)];
    }
  }
  size_t running = 0;
  // Turns counts into bucket ends: 2, 0, 3 becomes 2, 2, 5. Filling then steps each one down to
  // its bucket's start, giving 0, 2, 2, and the extra last element stays at 5 to close the final
  // bucket.
  for (size_t b = 0; b < buckets; ++b) {
    running += bucketStart[b];
    bucketStart[b] = uint32_t(running);
  }
  bucketStart[buckets] = uint32_t(running);
  entries.resize(total);
  // Filling runs from the end of each bucket, so going through the bodies backwards leaves them in
  // ascending order.
  for (size_t i = count; i-- > 0;) {
    const Span& span = spans[i];
    for (int x = span.x0; x <= span.x1; ++x) {
      for (int z = span.z0; z <= span.z1; ++z) {
        entries[--bucketStart[BucketOf(x, z, mask)]] = Entry{uint32_t(i), CellTag(x, z)};
      }
    }
  }

  for (size_t b = 0; b < buckets; ++b) {
    const uint32_t begin = bucketStart[b];
    const uint32_t end = bucketStart[b + 1];
    for (uint32_t i = begin; i < end; ++i) {
      const Entry first = entries[i];
      for (uint32_t j = i + 1; j < end; ++j) {
        const Entry second = entries[j];
        // Besides separating cells that share a bucket, this stops a body from meeting itself,
        // since its own cells have different tags.
        if (second.cell != first.cell) continue;
        // Two bodies may share several cells: the pair belongs to the one
        // holding the low corner of where their spans meet.
        const Span& a = spans[first.body];
        const Span& c = spans[second.body];
        // Without this a pair would be added, and pushed, once per shared cell. For x spans 0..1
        // and 1..2 with z span 0..1 in both, cells (1, 0) and (1, 1) are shared and only (1, 0)
        // counts.
        if (CellTag(std::max(a.x0, c.x0), std::max(a.z0, c.z0)) != first.cell) continue;
        TryPair(bodies, std::min(first.body, second.body), std::max(first.body, second.body), settings, touches);
      }
    }
  }
  for (size_t k = 0; k < oversized.size(); ++k) {
    const uint32_t big = oversized[k];
    for (uint32_t other = 0; other < uint32_t(count); ++other) {
      if (other == big) continue;
      const bool otherOversized = spans[other].x1 < spans[other].x0;
      if (otherOversized && other < big) continue;  // met from the other side
      TryPair(bodies, std::min(big, other), std::max(big, other), settings, touches);
    }
  }
}

void RoundSeparation::TryPair(std::span<RoundBody> bodies, uint32_t first, uint32_t second,
                              const RoundSeparationSettings& settings, std::vector<RoundTouch>& touches) {
  const RoundBody& a = bodies[first];
  const RoundBody& b = bodies[second];
  if ((a.layerBit & b.collisionMask) == 0 || (b.layerBit & a.collisionMask) == 0) return;
  const float reach = a.radius + b.radius;
  const float margin = std::max(settings.margin, settings.touchDistance);
  const float dx = b.center.x - a.center.x;
  const float dz = b.center.z - a.center.z;
  const float far = reach + margin;
  if (std::fabs(dx) >= far || std::fabs(dz) >= far) return;
  // Neither can move in height: the gap between their cores on y stays as it is.
  const float gap = std::max(0.0f, std::fabs(b.center.y - a.center.y) - a.halfCore - b.halfCore);
  if (gap >= reach) return;
  const float horizontal = dx * dx + dz * dz;
  const float gapSquared = gap * gap;
  if (horizontal + gapSquared >= far * far) return;
  const float target = std::max(0.0f, reach - settings.slop);
  const uint32_t low = std::min(a.id, b.id);
  const uint32_t high = std::max(a.id, b.id);
  const float targetSquared = std::max(0.0f, target * target - gapSquared);
  const float touching = std::sqrt(reach * reach - gapSquared);
  const float apart = touching + kApart;
  pairs.push_back(Pair{first, second, targetSquared, std::sqrt(targetSquared), touching, apart * apart, 0.0f, 0.0f,
                       uint64_t(low) << 32 | high});

  const float distance = std::sqrt(horizontal + gapSquared);
  if (distance - reach > settings.touchDistance) return;
  // The closest points of the two vertical cores.
  const float lowA = a.center.y - a.halfCore;
  const float highA = a.center.y + a.halfCore;
  const float lowB = b.center.y - b.halfCore;
  const float highB = b.center.y + b.halfCore;
  float yA = 0.0f;
  float yB = 0.0f;
  if (std::max(lowA, lowB) <= std::min(highA, highB)) {
    yA = yB = 0.5f * (std::max(lowA, lowB) + std::min(highA, highB));
  } else if (highA < lowB) {
    yA = highA;
    yB = lowB;
  } else {
    yA = lowA;
    yB = highB;
  }
  const glm::vec3 onA(a.center.x, yA, a.center.z);
  const glm::vec3 onB(b.center.x, yB, b.center.z);
  RoundTouch touch;
  touch.first = first;
  touch.second = second;
  if (distance > kCoincident) {
    touch.normal = (onB - onA) / distance;
  } else {
    const glm::vec2 fallback = FallbackNormal(first, second);
    touch.normal = glm::vec3(fallback.x, 0.0f, fallback.y);
  }
  touch.separation = distance - reach;
  touch.point = 0.5f * ((onA + touch.normal * a.radius) + (onB - touch.normal * b.radius));
  pairs.back().touch = uint32_t(touches.size());
  touches.push_back(touch);
}

}  // namespace engine
