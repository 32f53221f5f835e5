#include "game/units/BulletSystem.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/InstanceBatch.h"
#include "engine/render/MeshRenderer.h"
#include "game/units/BulletController.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace game {

namespace {

constexpr size_t kNoSlot = static_cast<size_t>(-1);
// The candidate grid stays this many cells a side at most; a wider spread
// gets larger cells.
constexpr int kMaxGridCells = 256;
// About two soldiers wide: a step reaching into a packed crowd of enemies
// looks at a handful of boxes.
constexpr float kCellSize = 1.0f;
// Slack around the frame's space, so a box query and a sweep that judge a
// grazing touch apart cannot disagree.
constexpr float kQueryMargin = 0.5f;

// The one renderer drawing the bullet, when that is a mesh renderer; null
// when it has none, several, or another kind.
engine::MeshRenderer* SoleMesh(engine::Node& node, std::vector<engine::Renderer*>& scratch) {
  scratch.clear();
  node.GetComponentsInChildren<engine::Renderer>(scratch);
  engine::Renderer* sole = nullptr;
  for (engine::Renderer* renderer : scratch) {
    if (!renderer->IsActiveAndEnabled()) continue;
    if (sole != nullptr) return nullptr;
    sole = renderer;
  }
  if (sole == nullptr || sole->Kind() != engine::RendererKind::Mesh || sole->GetSharedMaterial() == nullptr) {
    return nullptr;
  }
  return static_cast<engine::MeshRenderer*>(sole);
}

// The layers a bullet on `layer` can hit this frame; none for a layer out of range.
uint32_t HitMaskOf(const uint32_t* layerMasks, int layer) {
  return layer >= 0 && layer < engine::Layers::kCount ? layerMasks[layer] : 0u;
}

}  // namespace

BulletSystem& BulletSystem::Of(engine::World& world) {
  if (BulletSystem* existing = Instance(world)) return *existing;
  return world.CreateNode("BulletSystem").AddComponent<BulletSystem>();
}

void BulletSystem::Awake() {
  SceneSingleton::Awake();
  bulletsSection = GetWorld().GetProfiler().Section("bullets");
  hitsSection = GetWorld().GetProfiler().Section("bullet hits");
  hits.resize(BulletController::kMaxSweepHits);
}

engine::Vector3 BulletSystem::PositionOf(const BulletController& bullet) const {
  if (bullet.flight == this && bullet.flightSlot < owners.size() && owners[bullet.flightSlot] == &bullet) {
    return positions[bullet.flightSlot];
  }
  return bullet.GetNode().GetPosition();
}

size_t BulletSystem::BatchedCount() const {
  size_t count = 0;
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] != nullptr && batchOf[i] != kNodeDrawn) ++count;
  }
  return count;
}

int BulletSystem::BatchFor(const engine::Mesh& mesh, engine::Material* material) {
  for (size_t i = 0; i < batches.size(); ++i) {
    if (batches[i].mesh == &mesh && batches[i].material == material) return static_cast<int>(i);
  }
  engine::Node& holder = GetWorld().CreateNode("BulletBatch", &GetNode());
  const int index = static_cast<int>(batches.size());
  auto& renderer = holder.AddComponent<engine::InstanceBatch>(mesh, material);
  renderer.source = [this, index](std::vector<engine::MeshInstance>& out) { AppendCopies(index, out); };
  batches.push_back({&mesh, material, &renderer});
  return index;
}

void BulletSystem::Load(size_t slot, BulletController& bullet) {
  engine::Node& node = bullet.GetNode();
  // Launched again while drawn from the arrays: it goes on from where it flew
  // to, unless its node was placed somewhere since.
  if (looks[slot] != nullptr && node.GetPosition() != placedAt[slot]) positions[slot] = node.GetPosition();
  // A bullet already in this frame's pass takes a new flight: what the pass
  // judged it to need no longer holds.
  if (slot < passEnd) reloadedInPass = true;
  Release(slot);
  nodes[slot] = &node;
  positions[slot] = node.GetPosition();
  velocities[slot] = bullet.flyDirection * bullet.moveSpeed;
  timeLeft[slot] = bullet.flyTime;
  radii[slot] = bullet.hitRadius;
  layers[slot] = node.GetLayer();
  stepHooks[slot] = bullet.WantsFlightStep() ? 1 : 0;
  if (stepHooks[slot] != 0 || bullet.trail != nullptr) return;
  engine::MeshRenderer* look = SoleMesh(node, rendererScratch);
  if (look == nullptr) return;
  // Where the look sits relative to the bullet's position; a bullet keeps
  // its heading while it flies, so only the position changes.
  glm::mat4 model = look->GetNode().GetLocalToWorldMatrix();
  model[3] -= glm::vec4(positions[slot], 0.0f);
  engine::Material& material = *look->GetSharedMaterial();
  lookCopies[slot] = engine::DrawListBuilder::InstanceOf(*look, material, model);
  batchOf[slot] = BatchFor(look->GetMesh(), &material);
  looks[slot] = look;
  placedAt[slot] = positions[slot];
  look->SetEnabled(false);
}

engine::Renderer* BulletSystem::Release(size_t slot, bool switchOn) {
  engine::Renderer* look = looks[slot];
  if (look == nullptr) return nullptr;
  looks[slot] = nullptr;
  batchOf[slot] = kNodeDrawn;
  // Its node was left where it was launched: it catches up now.
  if (nodes[slot] != nullptr) nodes[slot]->SetPosition(positions[slot]);
  if (!switchOn) return look;
  look->SetEnabled(true);
  return nullptr;
}

void BulletSystem::Add(BulletController& bullet) {
  if (bullet.flight == this && bullet.flightSlot < owners.size() && owners[bullet.flightSlot] == &bullet) {
    Load(bullet.flightSlot, bullet);
    return;
  }
  if (bullet.flight != nullptr) bullet.flight->Remove(bullet);
  bullet.flight = this;
  bullet.flightSlot = owners.size();
  owners.push_back(&bullet);
  nodes.push_back(nullptr);
  positions.emplace_back();
  velocities.emplace_back();
  timeLeft.push_back(0.0f);
  radii.push_back(0.0f);
  layers.push_back(0);
  stepHooks.push_back(0);
  batchOf.push_back(kNodeDrawn);
  looks.push_back(nullptr);
  lookCopies.emplace_back();
  placedAt.emplace_back();
  Load(bullet.flightSlot, bullet);
}

void BulletSystem::Remove(BulletController& bullet) {
  if (engine::Renderer* look = Leave(bullet)) look->SetEnabled(true);
}

engine::Renderer* BulletSystem::Leave(BulletController& bullet) {
  if (bullet.flight != this) return nullptr;
  const size_t slot = bullet.flightSlot;
  engine::Renderer* look = nullptr;
  if (slot < owners.size() && owners[slot] == &bullet) {
    look = Release(slot, false);
    // Parked in flight and taken out again, it flies on with what it had left.
    bullet.flyTime = timeLeft[slot];
    owners[slot] = nullptr;
    nodes[slot] = nullptr;
    ++holes;
  }
  bullet.flight = nullptr;
  bullet.flightSlot = kNoSlot;
  return look;
}

void BulletSystem::Compact() {
  size_t kept = 0;
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] == nullptr) continue;
    owners[i]->flightSlot = kept;
    owners[kept] = owners[i];
    nodes[kept] = nodes[i];
    positions[kept] = positions[i];
    velocities[kept] = velocities[i];
    timeLeft[kept] = timeLeft[i];
    radii[kept] = radii[i];
    layers[kept] = layers[i];
    stepHooks[kept] = stepHooks[i];
    batchOf[kept] = batchOf[i];
    looks[kept] = looks[i];
    lookCopies[kept] = lookCopies[i];
    placedAt[kept] = placedAt[i];
    ++kept;
  }
  owners.resize(kept);
  nodes.resize(kept);
  positions.resize(kept);
  velocities.resize(kept);
  timeLeft.resize(kept);
  radii.resize(kept);
  layers.resize(kept);
  stepHooks.resize(kept);
  batchOf.resize(kept);
  looks.resize(kept);
  lookCopies.resize(kept);
  placedAt.resize(kept);
  holes = 0;
}

void BulletSystem::BinCandidates(engine::Physics& physics, const uint32_t* layerMasks, float deltaTime) {
  gridWidth = 0;
  gridDepth = 0;
  candidates.clear();
  // The space every step of this frame covers, and the layers they meet.
  engine::Vector3 low(INFINITY);
  engine::Vector3 high(-INFINITY);
  uint32_t anyMask = 0;
  // Without branches, as in MarkBusy: a hole or a bullet meeting nothing
  // widens nothing.
  for (size_t i = 0; i < owners.size(); ++i) {
    const uint32_t layerMask = HitMaskOf(layerMasks, layers[i]);
    const uint32_t mask = owners[i] != nullptr ? layerMask : 0u;
    anyMask |= mask;
    const engine::Vector3 from = positions[i];
    const engine::Vector3 to = from + velocities[i] * deltaTime;
    const bool counts = mask != 0;
    const engine::Vector3 stepLow = glm::min(from, to) - radii[i];
    const engine::Vector3 stepHigh = glm::max(from, to) + radii[i];
    low = glm::min(low, counts ? stepLow : engine::Vector3(INFINITY));
    high = glm::max(high, counts ? stepHigh : engine::Vector3(-INFINITY));
  }
  if (anyMask == 0) return;
  // Whatever a step's sweep can touch lies in this box, so its box touches
  // the box; the boxes alone are what the bins need.
  physics.BoxesNear({low - kQueryMargin, high + kQueryMargin}, candidates, anyMask);
  if (candidates.empty()) return;

  engine::Vector3 spanLow(INFINITY);
  engine::Vector3 spanHigh(-INFINITY);
  for (const Candidate& candidate : candidates) {
    spanLow = glm::min(spanLow, candidate.bounds.min);
    spanHigh = glm::max(spanHigh, candidate.bounds.max);
  }
  const float widest = std::max(spanHigh.x - spanLow.x, spanHigh.z - spanLow.z);
  cellSize = std::max(kCellSize, widest / static_cast<float>(kMaxGridCells));
  gridOrigin = spanLow;
  gridWidth = std::clamp(static_cast<int>((spanHigh.x - spanLow.x) / cellSize) + 1, 1, kMaxGridCells);
  gridDepth = std::clamp(static_cast<int>((spanHigh.z - spanLow.z) / cellSize) + 1, 1, kMaxGridCells);

  gridEnd = spanHigh;

  // Counted, then laid out cell after cell.
  const size_t cells = static_cast<size_t>(gridWidth) * static_cast<size_t>(gridDepth);
  cellStart.assign(cells + 1, 0);
  for (const Candidate& candidate : candidates) {
    const CellRange r = CellsOf(candidate.bounds);
    for (int z = r.z0; z <= r.z1; ++z) {
      for (int x = r.x0; x <= r.x1; ++x) ++cellStart[static_cast<size_t>(z * gridWidth + x) + 1];
    }
  }
  for (size_t c = 0; c < cells; ++c) cellStart[c + 1] += cellStart[c];
  cellEntries.resize(cellStart[cells]);
  std::vector<uint32_t>& fill = cellFill;
  fill.assign(cellStart.begin(), cellStart.end() - 1);
  for (size_t index = 0; index < candidates.size(); ++index) {
    const CellRange r = CellsOf(candidates[index].bounds);
    for (int z = r.z0; z <= r.z1; ++z) {
      for (int x = r.x0; x <= r.x1; ++x) cellEntries[fill[static_cast<size_t>(z * gridWidth + x)]++] = static_cast<uint32_t>(index);
    }
  }
}

BulletSystem::CellRange BulletSystem::CellsOf(const engine::Aabb& box) const {
  // Clamped the same way for boxes and steps, so two that overlap always
  // share a cell, even past the grid's edge.
  const auto cell = [&](float at, float origin, int count) {
    return std::clamp(static_cast<int>(std::floor((at - origin) / cellSize)), 0, count - 1);
  };
  return {cell(box.min.x, gridOrigin.x, gridWidth), cell(box.max.x, gridOrigin.x, gridWidth),
          cell(box.min.z, gridOrigin.z, gridDepth), cell(box.max.z, gridOrigin.z, gridDepth)};
}

bool BulletSystem::OutsideGrid(const engine::Aabb& reach) const {
  // No boxes, or past the far side of every box: nothing to meet.
  return gridWidth == 0 || reach.min.x > gridEnd.x || reach.min.z > gridEnd.z || reach.max.x < gridOrigin.x ||
         reach.max.z < gridOrigin.z;
}

bool BulletSystem::HasCandidate(const engine::Aabb& reach, uint32_t mask) const {
  if (OutsideGrid(reach)) return false;
  const CellRange r = CellsOf(reach);
  for (int z = r.z0; z <= r.z1; ++z) {
    for (int x = r.x0; x <= r.x1; ++x) {
      const size_t cell = static_cast<size_t>(z * gridWidth + x);
      for (uint32_t e = cellStart[cell]; e < cellStart[cell + 1]; ++e) {
        const Candidate& candidate = candidates[cellEntries[e]];
        if ((candidate.layerBit & mask) != 0 && candidate.bounds.Overlaps(reach)) return true;
      }
    }
  }
  return false;
}

bool BulletSystem::Sweep(size_t slot, engine::Physics& physics, uint32_t mask, engine::Vector3 from,
                         engine::Vector3 to) {
  const engine::Vector3 way = to - from;
  const int count = physics.SphereCastNonAlloc(from, radii[slot], way, glm::length(way), std::span(hits), mask);
  if (count == 0) return false;
  // What a hit sets off may look at the bullet: its node is where it is.
  if (batchOf[slot] != kNodeDrawn) {
    nodes[slot]->SetPosition(to);
    placedAt[slot] = to;
  }
  engine::FrameProfiler::Scope timed(GetWorld().GetProfiler(), hitsSection);
  BulletController* bullet = owners[slot];
  for (int i = 0; i < count; ++i) {
    engine::Collider* other = hits[static_cast<size_t>(i)];
    if (other != nullptr && bullet->TryHit(*other)) return true;
  }
  return false;
}

void BulletSystem::Step(size_t i, engine::Physics& physics, const uint32_t* layerMasks, float deltaTime) {
  BulletController* bullet = owners[i];
  if (bullet == nullptr) return;
  timeLeft[i] -= deltaTime;
  if (timeLeft[i] <= 0.0f) {
    bullet->ManualReset();
    return;
  }
  const engine::Vector3 from = positions[i];
  const engine::Vector3 to = from + velocities[i] * deltaTime;
  positions[i] = to;
  // A bullet drawn from the arrays leaves its node behind until it leaves
  // the pass (Position() tells where it is); the others move theirs.
  if (batchOf[i] == kNodeDrawn) nodes[i]->SetPosition(to);
  const uint32_t mask = HitMaskOf(layerMasks, layers[i]);
  if (mask != 0) {
    const float radius = radii[i];
    const engine::Aabb reach{glm::min(from, to) - radius, glm::max(from, to) + radius};
    if (!OutsideGrid(reach) && HasCandidate(reach, mask)) {
      ++sweepsRun;
      if (Sweep(i, physics, mask, from, to)) return;
    }
  }
  if (stepHooks[i] != 0 && owners[i] == bullet) bullet->OnFlightStep(deltaTime);
}

void BulletSystem::MarkBusy(size_t count, const uint32_t* layerMasks, float deltaTime) {
  busy.resize(count);
  size_t found = 0;
  // Without branches: which bullets need more than a move is close to random
  // from one to the next, so a branch per bullet would mostly guess wrong.
  for (size_t i = 0; i < count; ++i) {
    const uint32_t mask = HitMaskOf(layerMasks, layers[i]);
    const engine::Vector3 from = positions[i];
    const engine::Vector3 to = from + velocities[i] * deltaTime;
    const float radius = radii[i];
    const engine::Vector3 low = glm::min(from, to) - radius;
    const engine::Vector3 high = glm::max(from, to) + radius;
    // The same test as OutsideGrid, spelled without short cuts.
    const bool inGrid = (gridWidth != 0) & (low.x <= gridEnd.x) & (low.z <= gridEnd.z) & (high.x >= gridOrigin.x) &
                        (high.z >= gridOrigin.z);
    const bool needed = (owners[i] != nullptr) &
                        ((timeLeft[i] - deltaTime <= 0.0f) | (batchOf[i] == kNodeDrawn) | (stepHooks[i] != 0) |
                         ((mask != 0) & inGrid));
    busy[found] = static_cast<uint32_t>(i);
    found += needed ? 1 : 0;
  }
  busy.resize(found);
}

void BulletSystem::MoveOnly(size_t begin, size_t end, float deltaTime) {
  // Exactly what a step does for a bullet that neither runs out, nor is drawn
  // by its node, nor has anything in reach. Holes move too: nothing reads them.
  for (size_t i = begin; i < end; ++i) {
    timeLeft[i] -= deltaTime;
    positions[i] = positions[i] + velocities[i] * deltaTime;
  }
}

void BulletSystem::Update() {
  engine::World& world = GetWorld();
  const float deltaTime = world.GetTime().deltaTime;
  // A paused frame moves nothing and, like the physics step, hits nothing.
  if (deltaTime <= 0.0f) return;
  // The frame's moves so far reach the physics once, here, rather than on the
  // first sweep: the pass's figure is the bullets' own.
  engine::Physics& physics = engine::Physics::Of(world);
  physics.SyncTransforms();
  engine::FrameProfiler::Scope timed(world.GetProfiler(), bulletsSection);
  // Every frame leaves a few holes (hits, expiries); squeezing them out is a
  // move of every array, worth it only once they are many.
  if (holes * 4 >= owners.size() && holes != 0) Compact();
  // What a trigger body on each layer would meet, looked up once a frame.
  std::array<uint32_t, engine::Layers::kCount> layerMasks{};
  for (int layer = 0; layer < engine::Layers::kCount; ++layer) {
    layerMasks[static_cast<size_t>(layer)] = physics.GetLayerCollisionMask(layer);
  }
  BinCandidates(physics, layerMasks.data(), deltaTime);
  sweepsRun = 0;
  // By index and up to today's count: hits may park bullets and launch new
  // ones (which may grow the arrays, so nothing is held across a hit). A hit
  // only takes candidates away (a dead enemy leaves), so the bins stay a
  // superset of what a sweep can meet.
  //
  // Most bullets only move: they are told apart first, and between two busy
  // ones the others just move, in launch order as ever. What a hit sets off
  // can only park later bullets (they become holes) or launch new ones (past
  // the count), neither of which changes what the others need; relaunching a
  // later one in flight could, so from there on every bullet takes a full step.
  const size_t count = owners.size();
  MarkBusy(count, layerMasks.data(), deltaTime);
  passEnd = count;
  reloadedInPass = false;
  size_t next = 0;
  for (const uint32_t i : busy) {
    MoveOnly(next, i, deltaTime);
    Step(i, physics, layerMasks.data(), deltaTime);
    next = i + 1;
    if (reloadedInPass) break;
  }
  if (reloadedInPass) {
    for (size_t i = next; i < count; ++i) Step(i, physics, layerMasks.data(), deltaTime);
  } else {
    MoveOnly(next, count, deltaTime);
  }
  passEnd = 0;
}

void BulletSystem::AppendCopies(int batch, std::vector<engine::MeshInstance>& out) const {
  // Asked for as the frame is drawn, after every launch and hit of the frame:
  // the copies where the bullets are now, in launch order.
  for (size_t i = 0; i < owners.size(); ++i) {
    if (batchOf[i] != batch || owners[i] == nullptr) continue;
    engine::MeshInstance& copy = out.emplace_back(lookCopies[i]);
    copy.model[3] += glm::vec4(positions[i], 0.0f);
  }
}

void BulletSystem::OnDestroy() {
  // The batches may outlive this component by a frame; they draw nothing more.
  for (Batch& batch : batches) {
    if (!batch.renderer->IsDestroyed()) batch.renderer->source = nullptr;
  }
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] == nullptr) continue;
    Release(i);
    owners[i]->flyTime = timeLeft[i];
    owners[i]->flight = nullptr;
    owners[i]->flightSlot = kNoSlot;
  }
  owners.clear();
  nodes.clear();
  positions.clear();
  velocities.clear();
  timeLeft.clear();
  radii.clear();
  layers.clear();
  stepHooks.clear();
  batchOf.clear();
  looks.clear();
  lookCopies.clear();
  placedAt.clear();
  holes = 0;
  SceneSingleton::OnDestroy();
}

}  // namespace game
