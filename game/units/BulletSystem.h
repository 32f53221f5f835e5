#pragma once

#include "engine/core/FrameProfiler.h"
#include "engine/core/SceneSingleton.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Physics.h"
#include "engine/physics/ShapeOverlap.h"
#include "engine/render/DrawList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class InstanceBatch;
class Material;
class Mesh;
class Node;
class Renderer;
}  // namespace engine

namespace game {

class BulletController;

// Flies every launched bullet of the World in one pass a frame, in launch
// order: each one moves, then its step is swept against what the bullet's
// layer meets, so a bullet needs no physics body of its own and a fast one
// cannot skip over an enemy between two frames. One per World; Of makes it
// on first use.
//
// While a bullet flies, its flight (position, heading, speed, time left,
// size) lives here in arrays side by side; the bullet's component is only
// touched when it hits, runs out or spins. Its fields are read when it joins
// (a launch, or a relaunch of one in flight) and its time left is handed back
// when it leaves.
//
// The pass is batched. Once a frame the colliders the bullets could meet are
// fetched in one query over the space the frame's steps cover and binned on a
// grid; a bullet whose step touches no binned box skips the sweep query, and
// the others sweep exactly as before. A bullet drawn by a single mesh and
// nothing else (no trail, no per-step call) is drawn from these arrays too:
// its renderer is switched off while it flies, and one InstanceBatch
// renderer per look asks these arrays for its copies as the frame is drawn,
// so flying it writes no node, the copies are written once, straight into
// the draw list (and not at all headless), and the draw list reads one array
// per look instead of a renderer and a node per bullet. A bullet going back
// to its pool gets its renderer back only once parked, so it never rejoins
// the live renderers just to leave them. Its node catches up when it hits or leaves the pass;
// BulletController::Position tells where it is meanwhile. Bullets drawn
// otherwise move their nodes every step.
class BulletSystem : public engine::SceneSingleton<BulletSystem> {
 public:
  static BulletSystem& Of(engine::World& world);

  // Launched bullets join, grounded or parked ones leave; both are safe
  // inside the pass (a bullet that joins then flies from the next frame).
  // Adding one already in flight takes its fields and position again.
  void Add(BulletController& bullet);
  void Remove(BulletController& bullet);
  // Remove, for a bullet about to go back to its pool: a batched bullet's
  // renderer comes back still switched off, for the caller to switch on once
  // the node is parked, so it does not rejoin the live renderers only to
  // leave them again at once. Null when there is none to switch on.
  engine::Renderer* Leave(BulletController& bullet);
  // Where a bullet is: its flight position while this pass flies it, else
  // its node's.
  engine::Vector3 PositionOf(const BulletController& bullet) const;
  // Bullets in flight.
  size_t LiveCount() const { return owners.size() - holes; }
  // Of those, the ones drawn from the arrays rather than by their nodes.
  size_t BatchedCount() const;
  // Sweep queries the last pass ran (bullets with a candidate in reach).
  size_t LastSweepCount() const { return sweepsRun; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static constexpr int kNodeDrawn = -1;

  void Load(size_t slot, BulletController& bullet);
  // Hands a batched bullet's look back to its node: switched on again, or
  // returned still off when `switchOn` is false.
  engine::Renderer* Release(size_t slot, bool switchOn = true);
  void Compact();
  // The batch drawing this mesh and material, made on first use.
  int BatchFor(const engine::Mesh& mesh, engine::Material* material);
  // A batch's copies, handed to the draw list through its renderer.
  void AppendCopies(int batch, std::vector<engine::MeshInstance>& out) const;
  // Fetches and bins what this frame's steps could touch.
  void BinCandidates(engine::Physics& physics, const uint32_t* layerMasks, float deltaTime);
  struct CellRange {
    int x0 = 0;
    int x1 = 0;
    int z0 = 0;
    int z1 = 0;
  };
  CellRange CellsOf(const engine::Aabb& box) const;
  // Whether the box misses the grid of binned colliders altogether.
  bool OutsideGrid(const engine::Aabb& reach) const;
  // Whether any binned collider on the mask is within the box.
  bool HasCandidate(const engine::Aabb& reach, uint32_t mask) const;
  // The step's sweep; true when the bullet hit and left the pass.
  bool Sweep(size_t slot, engine::Physics& physics, uint32_t mask, engine::Vector3 from, engine::Vector3 to);
  // One bullet's whole step: time, move, node, sweep, hit, per-step call.
  void Step(size_t slot, engine::Physics& physics, const uint32_t* layerMasks, float deltaTime);
  // Lists in `busy` the bullets of the first `count` whose step is more than
  // a move: running out, drawn by their node, a per-step call, or a step
  // that may reach the binned boxes.
  void MarkBusy(size_t count, const uint32_t* layerMasks, float deltaTime);
  // The step of bullets that only move.
  void MoveOnly(size_t begin, size_t end, float deltaTime);

  // One entry per bullet, launch order; a null owner where one left.
  std::vector<BulletController*> owners;
  std::vector<engine::Node*> nodes;
  std::vector<engine::Vector3> positions;
  std::vector<engine::Vector3> velocities;  // heading times speed
  std::vector<float> timeLeft;
  std::vector<float> radii;
  std::vector<int> layers;
  std::vector<uint8_t> stepHooks;  // the kind wants a call after each step
  std::vector<int> batchOf;        // the batch drawing it, or kNodeDrawn
  std::vector<engine::Renderer*> looks;         // its renderer, switched off while batched
  std::vector<engine::MeshInstance> lookCopies;  // its copy, placed at the origin
  std::vector<engine::Vector3> placedAt;         // where its node was left while batched
  size_t holes = 0;
  std::vector<engine::Collider*> hits;  // one sweep's colliders, nearest first, reused
  std::vector<engine::Renderer*> rendererScratch;

  // The batches, one per mesh and material.
  struct Batch {
    const engine::Mesh* mesh = nullptr;
    engine::Material* material = nullptr;
    engine::InstanceBatch* renderer = nullptr;
  };
  std::vector<Batch> batches;

  // The frame's candidates: boxes on a grid over x and z, each cell's
  // entries contiguous (cellStart[c] .. cellStart[c + 1]).
  using Candidate = engine::ColliderBox;
  std::vector<Candidate> candidates;
  std::vector<uint32_t> cellStart;
  std::vector<uint32_t> cellEntries;
  std::vector<uint32_t> cellFill;
  engine::Vector3 gridOrigin{0.0f};
  engine::Vector3 gridEnd{0.0f};
  float cellSize = 2.0f;
  int gridWidth = 0;
  int gridDepth = 0;
  size_t sweepsRun = 0;
  std::vector<uint32_t> busy;   // this frame's bullets that need a full step
  size_t passEnd = 0;           // the pass's count while it runs, else 0
  bool reloadedInPass = false;  // a bullet in the pass was relaunched by a hit

  // The whole pass, and within it what the hits do (damage, deaths).
  engine::FrameProfiler::SectionId bulletsSection = 0;
  engine::FrameProfiler::SectionId hitsSection = 0;
};

}  // namespace game
