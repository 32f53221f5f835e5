/*
 * Splits broadphase proxies between an inner sweep and prune and a plain crowd list, then pairs
 * the two groups itself. createProxy picks the group once, and IsCrowd later tells them apart by
 * identity alone. setAabb on a crowd proxy only stores the box; its pairs change in
 * calculateOverlappingPairs, which bins the crowd, looks it up around each sorted proxy and merges
 * the result with the last pass's meetings. Both groups share the inner pair cache, so
 * destroyProxy must clear a proxy from that cache and from the meetings before its slot or
 * identity is used again.
 */
#include "engine/physics/CrowdBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

namespace {

// Cell coordinates are clamped so far-flung or broken positions still bin.
constexpr float kCellLimit = 1.0e8f;

int CellOf(float value, float inverseCellSize) {
  float scaled = value * inverseCellSize;
  // Written as a negated range test because every comparison with NaN is false. NaN must be caught
  // here, as converting it or a value beyond int's range to int is undefined.
  if (!(scaled > -kCellLimit && scaled < kCellLimit)) {
    scaled = std::isnan(scaled) ? 0.0f : std::clamp(scaled, -kCellLimit, kCellLimit);
  }
  return int(std::floor(scaled));
}

// The mask must be a power of two minus one. Different cells can share a bucket, so a reader has
// to compare the cell coordinates as well.
size_t BucketOf(int x, int z, size_t mask) {
  const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u;
  return (h ^ (h >> 15)) & mask;
}

bool BoxesMeet(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
  return TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax);
}

}  // namespace

// The capacity limits the sorted proxies only; the crowd list grows freely. The null argument
// makes the sweep create its own pair cache, which the crowd's pairs then use too.
CrowdBroadphase::CrowdBroadphase(const btVector3& worldMin, const btVector3& worldMax, int capacity, int flag)
    : sortedCapacity(capacity), crowdFlag(flag) {
  // Ray casts are not used, so the sweep's ray accelerator is left out.
  inner = std::make_unique<bt32BitAxisSweep3>(worldMin, worldMax, unsigned(capacity), nullptr, true);
}

CrowdBroadphase::~CrowdBroadphase() = default;

btBroadphaseProxy* CrowdBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* dispatcher) {
  // The flag is read only here, so an object's user index must be set before it is added; changing
  // it later does not move the object to the other group. Bullet's default index of -1 has every
  // bit set and would count as crowd.
  const auto* object = static_cast<const btCollisionObject*>(userPtr);
  if (object == nullptr || (object->getUserIndex() & crowdFlag) == 0) {
    btBroadphaseProxy* proxy =
        inner->createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher);
    sortedIndex[proxy] = sorted.size();
    sorted.push_back(proxy);
    return proxy;
  }
  CrowdProxy* proxy = nullptr;
  if (!freeCrowd.empty()) {
    proxy = freeCrowd.back();
    freeCrowd.pop_back();
  } else {
    // Proxies are allocated one by one so their addresses survive growth of the store. The
    // identity comes from the store position and stays with the proxy when it is reused, which
    // keeps live identities distinct.
    crowdStore.push_back(std::make_unique<CrowdProxy>());
    proxy = crowdStore.back().get();
    proxy->m_uniqueId = kCrowdIds + int(crowdStore.size() - 1);
  }
  proxy->m_clientObject = userPtr;
  proxy->m_collisionFilterGroup = collisionFilterGroup;
  proxy->m_collisionFilterMask = collisionFilterMask;
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  proxy->index = uint32_t(crowd.size());
  crowd.push_back(proxy);
  return proxy;
}

void CrowdBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  Forget(proxy);
  if (!IsCrowd(proxy)) {
    const auto at = sortedIndex.find(proxy);
    if (at != sortedIndex.end()) {
      const size_t index = at->second;
      sortedIndex.erase(at);
      // The last proxy fills the gap and its recorded position follows. When the removed proxy is
      // itself the last, this is skipped, since writing the map would bring back the entry just
      // erased.
      if (index + 1 != sorted.size()) {
        sorted[index] = sorted.back();
        sortedIndex[sorted[index]] = index;
      }
      sorted.pop_back();
    }
    // The sweep drops every pair it is in, the crowd's included.
    inner->destroyProxy(proxy, dispatcher);
    return;
  }
  auto* mine = static_cast<CrowdProxy*>(proxy);
  // The sweep does not know this proxy, so its pairs are dropped by hand. Left in the cache, they
  // would pass to the next object given the same proxy.
  inner->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(mine, dispatcher);
  CrowdProxy* last = crowd.back();
  crowd[mine->index] = last;
  last->index = mine->index;
  crowd.pop_back();
  mine->m_clientObject = nullptr;
  freeCrowd.push_back(mine);
}

// A stale meeting would make a reused identity look already paired, and its new pair would never
// be added. Erasing keeps the rest in key order, which the merge relies on.
void CrowdBroadphase::Forget(const btBroadphaseProxy* proxy) {
  std::erase_if(meetings, [proxy](const Meeting& meeting) { return meeting.crowd == proxy || meeting.other == proxy; });
}

void CrowdBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
  if (!IsCrowd(proxy)) {
    inner->setAabb(proxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
}

void CrowdBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  if (!IsCrowd(proxy)) {
    inner->getAabb(proxy, aabbMin, aabbMax);
    return;
  }
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void CrowdBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
  inner->rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
  // The callback tests each object itself; nothing here narrows the crowd down.
  for (CrowdProxy* proxy : crowd) rayCallback.process(proxy);
}

void CrowdBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  inner->aabbTest(aabbMin, aabbMax, callback);
  // Tests the whole list because the grid holds the cells of the last pass, which boxes may have
  // left since.
  for (CrowdProxy* proxy : crowd) {
    if (TestAabbAgainstAabb2(aabbMin, aabbMax, proxy->m_aabbMin, proxy->m_aabbMax)) callback.process(proxy);
  }
}

// Needs at least one crowd proxy, as the median is read without a check; the caller makes sure of
// that.
void CrowdBroadphase::BinCrowd() {
  const size_t count = crowd.size();
  // Cells twice the typical proxy, so nearly every proxy fits in one; the few
  // bigger ones are met by every lookup instead.
  sizes.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const btVector3 extent = crowd[i]->m_aabbMax - crowd[i]->m_aabbMin;
    sizes[i] = std::max(extent.x(), extent.z());
  }
  // The median keeps a few giants from inflating the cells: sizes 1, 1, 1 and 5 give a cell of 2,
  // and only the 5 is oversized.
  std::nth_element(sizes.begin(), sizes.begin() + ptrdiff_t(count / 2), sizes.end());
  const float cellSize = std::max(2.0f * sizes[count / 2], 1e-3f);
  inverseCellSize = 1.0f / cellSize;
  // A proxy counts as fitting only well inside a cell, so rounding never
  // lets one reach past the neighbour a lookup checks.
  const float fits = 0.99f * cellSize;

  const size_t buckets = std::bit_ceil(std::max<size_t>(16, 2 * count));
  bucketMask = buckets - 1;
  bucketStart.assign(buckets + 1, 0);
  oversized.clear();
  entries.resize(count);
  size_t binned = 0;
  for (size_t i = 0; i < count; ++i) {
    const CrowdProxy& proxy = *crowd[i];
    const btVector3 extent = proxy.m_aabbMax - proxy.m_aabbMin;
    if (!(extent.x() <= fits && extent.z() <= fits)) {
      oversized.push_back(uint32_t(i));
      continue;
    }
    const int x = CellOf(proxy.m_aabbMin.x(), inverseCellSize);
    const int z = CellOf(proxy.m_aabbMin.z(), inverseCellSize);
    entries[binned++] = Entry{uint32_t(i), x, z};
    ++bucketStart[BucketOf(x, z, bucketMask)];
  }
  entries.resize(binned);
  // A counting sort. The running sum first turns counts into bucket ends, and the backward fill
  // then lowers each end to its start. Counts 2, 0, 3 become ends 2, 2, 5 and finally starts 0, 2,
  // 2, with the extra last slot holding 5 to close the final bucket.
  size_t running = 0;
  for (size_t b = 0; b < buckets; ++b) {
    running += bucketStart[b];
    bucketStart[b] = uint32_t(running);
  }
  bucketStart[buckets] = uint32_t(running);
  binnedEntries.resize(binned);
  for (size_t i = binned; i-- > 0;) {
    const Entry& entry = entries[i];
    binnedEntries[--bucketStart[BucketOf(entry.x, entry.z, bucketMask)]] = entry;
  }
}

// Visits candidates only; the caller still tests the boxes. With cells of 2, a proxy from 1.9 to
// 3.4 sits in cell 0, so a box starting at 3 must begin its lookup at cell 0, not 1.
template <class Visit>
void CrowdBroadphase::VisitCrowdNear(const btBroadphaseProxy& other, Visit&& visit) const {
  for (uint32_t index : oversized) visit(*crowd[index]);
  const float cellSize = 1.0f / inverseCellSize;
  // A proxy binned by its low corner reaches at most one cell up.
  const int x0 = CellOf(other.m_aabbMin.x() - cellSize, inverseCellSize);
  const int z0 = CellOf(other.m_aabbMin.z() - cellSize, inverseCellSize);
  const int x1 = std::max(x0, CellOf(other.m_aabbMax.x(), inverseCellSize));
  const int z1 = std::max(z0, CellOf(other.m_aabbMax.z(), inverseCellSize));
  // Counted in 64 bits because clamped coordinates can span 200 million cells on each axis.
  const int64_t cells = (int64_t(x1) - x0 + 1) * (int64_t(z1) - z0 + 1);
  if (cells > int64_t(binnedEntries.size())) {
    // Bigger than the crowd (a floor, a long wall): every proxy once is cheaper.
    for (const Entry& entry : binnedEntries) visit(*crowd[entry.proxy]);
    return;
  }
  for (int x = x0; x <= x1; ++x) {
    for (int z = z0; z <= z1; ++z) {
      const size_t bucket = BucketOf(x, z, bucketMask);
      for (uint32_t i = bucketStart[bucket]; i < bucketStart[bucket + 1]; ++i) {
        const Entry& entry = binnedEntries[i];
        // Without the cell check, two visited cells sharing a bucket would report the same proxy
        // twice.
        if (entry.x == x && entry.z == z) visit(*crowd[entry.proxy]);
      }
    }
  }
}

void CrowdBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  inner->calculateOverlappingPairs(dispatcher);
  btOverlappingPairCache& pairs = *inner->getOverlappingPairCache();
  found.clear();
  if (!crowd.empty() && !sorted.empty()) {
    BinCrowd();
    for (btBroadphaseProxy* other : sorted) {
      VisitCrowdNear(*other, [&](CrowdProxy& proxy) {
        if (!BoxesMeet(proxy, *other)) return;
        // The crowd identity fills the high half and the sorted one the low half, so the key is
        // unique to the pair.
        found.push_back(Meeting{uint64_t(uint32_t(proxy.m_uniqueId)) << 32 | uint32_t(other->m_uniqueId), &proxy, other});
      });
    }
    std::sort(found.begin(), found.end(), [](const Meeting& a, const Meeting& b) { return a.key < b.key; });
  }
  // In key order: boxes that parted unpair; boxes that meet and are not
  // paired yet pair if the filter lets them, and a meeting it refuses is
  // asked about again on the next pass (what refuses a pair, a floor below
  // a height-locked body, stays put while the boxes meet).
  size_t kept = 0;
  size_t was = 0;
  // Walks two lists in key order. With old keys 3, 5, 9 and new keys 5, 7, pair 3 is removed, 5 is
  // kept, 7 is added, and the loop after this one removes 9.
  for (const Meeting& meeting : found) {
    while (was < meetings.size() && meetings[was].key < meeting.key) {
      pairs.removeOverlappingPair(meetings[was].crowd, meetings[was].other, dispatcher);
      ++was;
    }
    if (was < meetings.size() && meetings[was].key == meeting.key) {
      ++was;
    } else if (pairs.addOverlappingPair(meeting.crowd, meeting.other) == nullptr) {
      continue;
    }
    // Compacting in place works because the write position never passes the one being read.
    found[kept++] = meeting;
  }
  for (; was < meetings.size(); ++was) pairs.removeOverlappingPair(meetings[was].crowd, meetings[was].other, dispatcher);
  found.resize(kept);
  meetings.swap(found);
}

btOverlappingPairCache* CrowdBroadphase::getOverlappingPairCache() { return inner->getOverlappingPairCache(); }

const btOverlappingPairCache* CrowdBroadphase::getOverlappingPairCache() const {
  return inner->getOverlappingPairCache();
}

void CrowdBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  inner->getBroadphaseAabb(aabbMin, aabbMax);
}

void CrowdBroadphase::resetPool(btDispatcher* dispatcher) { inner->resetPool(dispatcher); }

void CrowdBroadphase::printStats() { inner->printStats(); }

}  // namespace engine
