#pragma once

#include "engine/physics/ShapeOverlap.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A uniform grid over the ground plane (x, z), one hashed bucket table per
// layer, each sized to its own population: a query for a few layers never
// walks past the crowds of other layers sharing its cells (bullets looking for
// enemies inside a packed crowd of soldiers), and a rare layer's table stays
// small and in cache. Items are slot numbers; each sits in every cell its box
// covers, so a query visits an item once per shared cell and per hash
// collision: callers de-duplicate. Items covering too many cells go to a short
// list every query visits instead. Moving an item costs nothing until it
// crosses a cell border.
class SpatialHash {
 public:
  explicit SpatialHash(float cellSize);

  float CellSize() const { return cellSize; }
  bool Contains(uint32_t slot) const { return slot < items.size() && items[slot].placed; }
  // Inserts, moves or re-tags an item; an item on no layer (bit 0) is kept
  // out of every table, since no query can ask for it.
  void Place(uint32_t slot, uint32_t layerBit, const Aabb& box);
  void Remove(uint32_t slot);
  // Items placed on the layer.
  size_t Population(int layer) const { return tables[size_t(layer)] != nullptr ? tables[size_t(layer)]->items : 0; }
  // Layers that have ever held an item here: a query outside them finds nothing.
  uint32_t PresentLayers() const { return presentLayers; }


  // The cells a box covers.
  struct Range {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool operator==(const Range&) const = default;
    int64_t Cells() const { return int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
  };
  Range RangeOf(const Aabb& box) const;
  // Whether a query for these layers can find anything at all.
  bool MayHold(uint32_t layerMask) const { return (layerMask & presentLayers) != 0; }

  // Calls visit(slot) for every item whose layer is in the mask and whose cells
  // meet the box's cells (possibly more than once).
  template <class Visit>
  void Query(const Aabb& box, uint32_t layerMask, Visit&& visit) const {
    if (MayHold(layerMask)) QueryCells(RangeOf(box), layerMask, visit);
  }
  // The same for cells found already (grids of one cell size share them).
  template <class Visit>
  void QueryCells(const Range& range, uint32_t layerMask, Visit&& visit) const;

 private:
  struct Item {
    Range range;
    // The world-space extent of the range's cells on x and z: a box still
    // strictly inside them keeps its cells.
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    uint32_t layerBit = 0;
    bool placed = false;
    bool oversized = false;
  };
  // An item in one of its cells; the cell tag tells it from the items of
  // other cells hashed into the same bucket without looking at the item.
  struct Entry {
    uint32_t slot;
    uint32_t cell;
    bool operator==(const Entry&) const = default;
  };
  // One layer's buckets.
  struct Table {
    std::vector<std::vector<Entry>> buckets;
    size_t mask = 0;
    size_t entries = 0;
    size_t items = 0;
    std::vector<uint32_t> oversized;
  };
  static constexpr int64_t kOversizedCells = 1024;

  static size_t BucketOf(const Table& table, int x, int z) {
    const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u;
    return (h ^ (h >> 15)) & table.mask;
  }
  static uint32_t CellTag(int x, int z) { return uint32_t(x) << 16 ^ (uint32_t(z) & 0xffffu); }
  Table& TableFor(int layer);
  void Insert(uint32_t slot, const Item& item);
  void Erase(uint32_t slot, const Item& item);
  void Grow(Table& table, int layer);

  float cellSize;
  float inverseCellSize;
  std::array<std::unique_ptr<Table>, 32> tables;
  uint32_t presentLayers = 0;  // layers with a table
  std::vector<Item> items;
};

template <class Visit>
void SpatialHash::QueryCells(const Range& range, uint32_t layerMask, Visit&& visit) const {
  uint32_t layers = layerMask & presentLayers;
  for (; layers != 0; layers &= layers - 1) {
    const Table& table = *tables[size_t(std::countr_zero(layers))];
    for (uint32_t slot : table.oversized) visit(slot);
    if (table.entries == 0) continue;
    if (range.Cells() > int64_t(table.buckets.size())) {
      // Bigger than the table: every bucket once is cheaper than every cell.
      for (const auto& bucket : table.buckets) {
        for (const Entry& entry : bucket) visit(entry.slot);
      }
      continue;
    }
    for (int x = range.x0; x <= range.x1; ++x) {
      for (int z = range.z0; z <= range.z1; ++z) {
        const uint32_t cell = CellTag(x, z);
        for (const Entry& entry : table.buckets[BucketOf(table, x, z)]) {
          if (entry.cell == cell) visit(entry.slot);
        }
      }
    }
  }
}

}  // namespace engine
