#pragma once

#include "engine/core/FrameProfiler.h"
#include "engine/core/SceneSingleton.h"

#include <cstddef>
#include <vector>

namespace game {

class BulletController;

// Flies every launched bullet of the World in one pass a frame, in launch
// order: each one moves, then its step is swept against what the bullet's
// layer meets, so a bullet needs no physics body of its own and a fast one
// cannot skip over an enemy between two frames. One per World; Of makes it
// on first use.
class BulletSystem : public engine::SceneSingleton<BulletSystem> {
 public:
  static BulletSystem& Of(engine::World& world);

  // Launched bullets join, grounded or parked ones leave; both are safe
  // inside the pass (a bullet that joins then flies from the next frame).
  void Add(BulletController& bullet);
  void Remove(BulletController& bullet);
  // Bullets in flight.
  size_t LiveCount() const { return live.size() - holes; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Compact();

  std::vector<BulletController*> live;  // launch order; null where one left
  size_t holes = 0;
  engine::FrameProfiler::SectionId bulletsSection = 0;
};

}  // namespace game
