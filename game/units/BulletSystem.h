#pragma once

#include "engine/core/FrameProfiler.h"
#include "engine/core/SceneSingleton.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Physics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class Node;
}

namespace game {

class BulletController;

// Flies every launched bullet of the World in one pass a frame, in launch
// order: each one moves, then its step is swept against what the bullet's
// layer meets, so a bullet needs no physics body of its own and a fast one
// cannot skip over an enemy between two frames. One per World; Of makes it
// on first use.
//
// While a bullet flies, its flight (position, heading, speed, time left,
// size) lives here in arrays side by side, so the pass reads little more than
// those and writes each node's position once; the bullet's component is only
// touched when it hits, runs out or spins. Its fields are read when it joins
// (a launch, or a relaunch of one in flight) and its time left is handed back
// when it leaves.
class BulletSystem : public engine::SceneSingleton<BulletSystem> {
 public:
  static BulletSystem& Of(engine::World& world);

  // Launched bullets join, grounded or parked ones leave; both are safe
  // inside the pass (a bullet that joins then flies from the next frame).
  // Adding one already in flight takes its fields and position again.
  void Add(BulletController& bullet);
  void Remove(BulletController& bullet);
  // Bullets in flight.
  size_t LiveCount() const { return owners.size() - holes; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Load(size_t slot, BulletController& bullet);
  void Compact();
  // The step's sweep; true when the bullet hit and left the pass.
  bool Sweep(size_t slot, engine::Physics& physics, uint32_t mask, engine::Vector3 from, engine::Vector3 to);

  // One entry per bullet, launch order; a null owner where one left.
  std::vector<BulletController*> owners;
  std::vector<engine::Node*> nodes;
  std::vector<engine::Vector3> positions;
  std::vector<engine::Vector3> velocities;  // heading times speed
  std::vector<float> timeLeft;
  std::vector<float> radii;
  std::vector<int> layers;
  std::vector<uint8_t> stepHooks;  // the kind wants a call after each step
  size_t holes = 0;
  std::vector<engine::SweepHit> hits;  // one sweep's results, reused
  engine::FrameProfiler::SectionId bulletsSection = 0;
};

}  // namespace game
