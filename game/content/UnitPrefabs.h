#pragma once

#include <string_view>

namespace engine {
class Node;
class World;
}  // namespace engine

namespace game {

class QB_GroupMovingController;

// Template names of the units and pick-ups (gun pick-ups are GunItemPrefabName(id)).
inline constexpr std::string_view kSoldierPrefab = "Character";        // also the soldiers' pool
inline constexpr std::string_view kNeutralSoldierPrefab = "NeutralSoldier";
inline constexpr std::string_view kFallenSoldierPrefab = "FallenSoldier";  // also its pool
inline constexpr std::string_view kGatePrefab = "Gate";
inline constexpr std::string_view kCoinItemPrefab = "CoinItem";        // also the coins' pool

// Registers the templates of soldier, neutral stick-man, gates, gun pick-ups, coin in the World's prefab registry.
void RegisterUnitPrefabs(engine::World& world);

// The crowd's runner as the scene holds it: a node "GroupMoving" with the group
// mover, a kinematic trigger body (so it crosses anchors and curve markers),
// the crowd anchor child "CenterOfFormation" and the coin target "CoinPos".
// The caller sets the camera references and the lateral limits if it wants
// others than the defaults (a road 8 units wide).
QB_GroupMovingController& BuildGroupMover(engine::World& world, engine::Node* parent = nullptr);

// The node soldiers belong under: the runner's child "StickmanGroup", made on
// first use. It rides on the runner, so the crowd is carried down the road and
// a soldier's offset from it stays small (the stray check kills soldiers 40
// units from their parent).
engine::Node& CrowdHolderOf(QB_GroupMovingController& runner);

}  // namespace game
