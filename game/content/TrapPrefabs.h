#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace game {

// The bridge jumper's template (made by the bridge obstacles, not pooled).
inline constexpr std::string_view kBridgeJumperPrefab = "BridgeJumper";

// Registers one template per obstacle config, named ObstaclePrefabName(id):
// the axes, saws, rolling ball, thorn floors, bombs, drop platforms, button
// traps (flaps, fire pit, turrets) and the two bridges, plus the bridge jumper.
// Each template's root carries its trap (a QB_TrapBase) and is laid out in
// the frame of the road anchor it stands on: +z points back at the crowd
// coming in, the road is 8 units wide and a cell 10 long.
void RegisterTrapPrefabs(engine::World& world);

}  // namespace game
