/*
 * Files slot numbers under the ground-plane cells their boxes cover, in one hashed table per
 * layer. Place compares the box with the extent cached in the slot's item and touches the tables
 * only when the cell range or layer changes. It then calls Erase with the old stored range,
 * records the new one and calls Insert. The stored item must match what the table holds, because
 * Erase finds entries through it and Grow rebuilds a whole table from it.
 */
#include "engine/physics/SpatialHash.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

namespace {
// Cell coordinates are clamped so far-flung or broken positions still hash.
constexpr float kCellLimit = 1.0e8f;
constexpr size_t kFirstBuckets = 64;

// Rounds down, so cells stay equally wide across zero: with cell size 2, -3 scales to -1.5,
// truncates to -1 and is lowered to -2.
int CellIndex(float value, float inverseCellSize) {
  float scaled = value * inverseCellSize;
  // Written as a negated test so that NaN, which fails both comparisons, enters the branch and
  // becomes 0; the clamp keeps the cast below within int.
  if (!(scaled > -kCellLimit && scaled < kCellLimit)) {
    scaled = std::isnan(scaled) ? 0.0f : std::clamp(scaled, -kCellLimit, kCellLimit);
  }
  const int truncated = static_cast<int>(scaled);
  return truncated - (scaled < static_cast<float>(truncated) ? 1 : 0);  // floor without the library call
}

// Fills the hole with the last element, so list order is not kept. Only one match goes per call,
// which suits Erase calling it once per covered cell.
template <class Item>
bool EraseOne(std::vector<Item>& list, Item item) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == item) {
      list[i] = list.back();
      list.pop_back();
      return true;
    }
  }
  return false;
}
}  // namespace

SpatialHash::SpatialHash(float size) : cellSize(size > 0.0f ? size : 1.0f), inverseCellSize(1.0f / cellSize) {}

SpatialHash::Range SpatialHash::RangeOf(const Aabb& box) const {
  Range range;
  range.x0 = CellIndex(box.min.x, inverseCellSize);
  range.z0 = CellIndex(box.min.z, inverseCellSize);
  // An inverted box still gets at least one cell per axis.
  range.x1 = std::max(range.x0, CellIndex(box.max.x, inverseCellSize));
  range.z1 = std::max(range.z0, CellIndex(box.max.z, inverseCellSize));
  return range;
}

SpatialHash::Table& SpatialHash::TableFor(int layer) {
  auto& table = tables[size_t(layer)];
  if (table == nullptr) {
    table = std::make_unique<Table>();
    table->buckets.resize(kFirstBuckets);
    table->mask = kFirstBuckets - 1;
    // Query dereferences the table of every layer bit set here, so bit and table must appear
    // together.
    presentLayers |= 1u << layer;
  }
  return *table;
}

void SpatialHash::Place(uint32_t slot, uint32_t layerBit, const Aabb& box) {
  if (slot >= items.size()) items.resize(slot + 1);
  Item& item = items[slot];
  if (item.placed && item.layerBit == layerBit && box.min.x > item.minX && box.min.z > item.minZ &&
      box.max.x < item.maxX && box.max.z < item.maxZ) {
    return;  // still inside its cells: the common move
  }
  const Range range = RangeOf(box);
  // A box inside the margin gets this far with an unchanged range; it refreshes the extent but
  // leaves the tables alone.
  const bool moved = !(item.placed && item.range == range && item.layerBit == layerBit);
  // A hair inside the cell borders, so rounding never keeps a box in cells it left.
  const float margin = 1e-3f * cellSize;
  item.minX = float(range.x0) * cellSize + margin;
  item.minZ = float(range.z0) * cellSize + margin;
  item.maxX = float(range.x1 + 1) * cellSize - margin;
  item.maxZ = float(range.z1 + 1) * cellSize - margin;
  if (!moved) return;
  // Must run before the fields below are overwritten, since it looks up the old cells through
  // them.
  if (item.placed) Erase(slot, item);
  item.range = range;
  item.layerBit = layerBit;
  item.oversized = range.Cells() > kOversizedCells;
  // Set before Insert, which may call Grow, and Grow drops items not marked as placed.
  item.placed = true;
  Insert(slot, item);
}

void SpatialHash::Remove(uint32_t slot) {
  if (!Contains(slot)) return;
  Erase(slot, items[slot]);
  items[slot].placed = false;
}

void SpatialHash::Insert(uint32_t slot, const Item& item) {
  // Bit 0 would give layer 32, one past the end of the table array.
  if (item.layerBit == 0) return;
  const int layer = std::countr_zero(item.layerBit);
  Table& table = TableFor(layer);
  ++table.items;
  if (item.oversized) {
    table.oversized.push_back(slot);
    return;
  }
  for (int x = item.range.x0; x <= item.range.x1; ++x) {
    for (int z = item.range.z0; z <= item.range.z1; ++z) {
      table.buckets[BucketOf(table, x, z)].push_back({slot, CellTag(x, z)});
    }
  }
  table.entries += size_t(item.range.Cells());
  // With 64 buckets, the 129th entry triggers a doubling to 128.
  if (table.entries > 2 * table.buckets.size()) Grow(table, layer);
}

void SpatialHash::Erase(uint32_t slot, const Item& item) {
  if (item.layerBit == 0) return;
  Table& table = *tables[size_t(std::countr_zero(item.layerBit))];
  --table.items;
  if (item.oversized) {
    EraseOne(table.oversized, slot);
    return;
  }
  for (int x = item.range.x0; x <= item.range.x1; ++x) {
    for (int z = item.range.z0; z <= item.range.z1; ++z) {
      if (EraseOne(table.buckets[BucketOf(table, x, z)], Entry{slot, CellTag(x, z)})) --table.entries;
    }
  }
}

// Doubling keeps the bucket count a power of two, as the mask needs. The item count stays, since
// the population is unchanged.
void SpatialHash::Grow(Table& table, int layer) {
  table.buckets.assign(table.buckets.size() * 2, {});
  table.mask = table.buckets.size() - 1;
  table.entries = 0;
  table.oversized.clear();
  const uint32_t bit = 1u << layer;
  for (uint32_t slot = 0; slot < items.size(); ++slot) {
    const Item& item = items[slot];
    if (!item.placed || item.layerBit != bit) continue;
    if (item.oversized) {
      table.oversized.push_back(slot);
      continue;
    }
    for (int x = item.range.x0; x <= item.range.x1; ++x) {
      for (int z = item.range.z0; z <= item.range.z1; ++z) {
        table.buckets[BucketOf(table, x, z)].push_back({slot, CellTag(x, z)});
      }
    }
    table.entries += size_t(item.range.Cells());
  }
}

}  // namespace engine
