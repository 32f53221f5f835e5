#pragma once

// Internals of the physics module (see PhysicsScene.h).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

// Bullet's broadphase with the crowd taken out of the sort. Objects whose
// user index carries `crowdFlag` (the locked round bodies, which never pair
// with each other: the separation pass keeps them apart) get a plain proxy
// in an unsorted list; everything else goes to an inner sweep and prune as
// before. Once per step the crowd is binned on a flat grid and every sorted
// object looks up the crowd proxies its box meets, so a crowd costs one pass
// a step however it jostles, and the sort holds the few walls, bodies and
// triggers it was built for.
//
// A crowd proxy pairs with a sorted one while their boxes overlap and the
// pair filter lets them, and unpairs when the boxes part, as the sweep and
// prune pairs its own. Pairs are made and dropped in a fixed order (by the
// two proxies' identities), so a run replays exactly.
class CrowdBroadphase final : public btBroadphaseInterface {
 public:
  CrowdBroadphase(const btVector3& worldMin, const btVector3& worldMax, int sortedCapacity, int crowdFlag);
  ~CrowdBroadphase() override;

  // Proxies in the inner sweep and prune, which has a fixed capacity.
  int SortedCount() const { return int(sorted.size()); }
  int SortedCapacity() const { return sortedCapacity; }
  int CrowdCount() const { return int(crowd.size()); }

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin, const btVector3& aabbMax) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override;
  const btOverlappingPairCache* getOverlappingPairCache() const override;
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void resetPool(btDispatcher* dispatcher) override;
  void printStats() override;

 private:
  struct CrowdProxy final : btBroadphaseProxy {
    uint32_t index = 0;  // in `crowd`
  };
  // A crowd proxy and a sorted one paired on the last pass.
  struct Meeting {
    uint64_t key = 0;  // crowd identity << 32 | sorted identity
    CrowdProxy* crowd = nullptr;
    btBroadphaseProxy* other = nullptr;
  };
  struct Entry {
    uint32_t proxy = 0;  // index in `crowd`
    int x = 0;           // its cell
    int z = 0;
  };

  bool IsCrowd(const btBroadphaseProxy* proxy) const { return proxy->m_uniqueId >= kCrowdIds; }
  void Forget(const btBroadphaseProxy* proxy);
  void BinCrowd();
  template <class Visit>
  void VisitCrowdNear(const btBroadphaseProxy& other, Visit&& visit) const;

  // Crowd identities start here, far above any sweep and prune handle.
  static constexpr int kCrowdIds = 1 << 30;

  std::unique_ptr<btBroadphaseInterface> inner;
  int sortedCapacity = 0;
  int crowdFlag = 0;
  std::vector<CrowdProxy*> crowd;
  std::vector<std::unique_ptr<CrowdProxy>> crowdStore;
  std::vector<CrowdProxy*> freeCrowd;
  std::unordered_map<const btBroadphaseProxy*, size_t> sortedIndex;
  std::vector<btBroadphaseProxy*> sorted;
  std::vector<Meeting> meetings;  // by key
  std::vector<Meeting> found;
  // The crowd binned on x and z: each proxy in the cell of its low corner;
  // cells at least as big as the proxies, so a box looks one cell further down.
  std::vector<uint32_t> bucketStart;
  std::vector<Entry> entries;
  std::vector<Entry> binnedEntries;  // `entries` grouped by bucket
  std::vector<float> sizes;
  std::vector<uint32_t> oversized;
  float inverseCellSize = 1.0f;
  size_t bucketMask = 0;
};

}  // namespace engine
