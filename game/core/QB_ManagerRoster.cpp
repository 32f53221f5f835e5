// The crowd roster: creating soldiers, growing and shrinking the crowd, the
// last soldier's death, re-arming and colours.
#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "engine/pool/PoolManager.h"
#include "game/core/QB_Manager.h"
#include "game/tables/GameTables.h"
#include "game/units/QB_CharacterController.h"
#include "game/units/QB_GroupMovingController.h"

#include <algorithm>

namespace game {

namespace {
// Does nothing for a unit that is not in the list, so callers may try several lists in turn. The
// order of the remaining units is kept.
void EraseUnit(std::vector<QB_CharacterController*>& list, QB_CharacterController* unit) {
  auto it = std::find(list.begin(), list.end(), unit);
  if (it != list.end()) list.erase(it);
}
}  // namespace

// Returns null when the pool gives no node or the node carries no unit; in the second case the
// node is handed back first so that it is not lost to the pool. Callers must check before use.
QB_CharacterController* QB_Manager::SpawnUnit(std::string_view poolName, engine::Vector3 pos) {
  engine::World& world = GetWorld();
  engine::Node* node = world.GetPools().Spawn(poolName, pos, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  if (node == nullptr) return nullptr;  // the pool logged it
  auto* unit = node->GetComponent<QB_CharacterController>();
  if (unit == nullptr) {
    world.GetLog().Error("QB_Manager: the pool \"{}\" holds no unit", poolName);
    world.GetPools().Despawn(*node);
  }
  return unit;
}

void QB_Manager::ReturnToPool(QB_CharacterController& unit) {
  engine::Node& node = unit.GetNode();
  // A node already destroyed cannot be reused, so it is not offered to the pool.
  if (node.IsDestroyed()) return;
  GetWorld().GetPools().Despawn(node);
}

QB_CharacterController* QB_Manager::CreateCharacter(engine::Vector3 pos, bool enableCollider) {
  QB_CharacterController* soldier = SpawnUnit(QB_GameConstants::OBJ_POOL_CHARACTER, pos);
  if (soldier == nullptr) return nullptr;
  soldier->Init();
  if (stickmanGroup != nullptr) soldier->GetNode().SetParent(stickmanGroup, true);
  // The size before push_back is the index the new soldier will get, so this matches the rule in
  // ChangeGun. With a divisor of 5, soldiers 0, 5 and 10 would have gun sound, which keeps a large
  // crowd from playing one sound per soldier.
  const bool canPlaySound = listCharacters.size() % QB_GameConstants::PLAY_SOUND_GUN_DIVIDE == 0;
  soldier->TakeGun(currentGunID, canPlaySound);
  soldier->EnableCollider(enableCollider);
  soldier->FreezeResetPosition();
  listCharacters.push_back(soldier);
  return soldier;
}

QB_CharacterController* QB_Manager::CreateCharacter() {
  QB_CharacterController* soldier = CreateCharacter(spawnPoint, true);
  SetCountLabel(CountCurrentChars());
  return soldier;
}

// Turns the item into a number of extra soldiers: times 3 on a crowd of 10 adds 20. The size is
// taken now, so losses while the routine runs do not change the amount. Times 1 or less gives
// nothing to add, and the routine ends at once.
void QB_Manager::AddMoreCharacter(ItemType type, int number) {
  const int size = CountCurrentChars();
  const int extra = type == ItemType::Mul ? (number - 1) * size : number;
  StartRoutine(AddCharacterRoutine(extra));
}

// Adds one soldier per frame to spread the cost of a big bonus. The crowd's centre is read anew
// each time because the group may have moved since the last one.
engine::Routine QB_Manager::AddCharacterRoutine(int extra) {
  if (extra <= 0) co_return;
  int added = 0;
  while (true) {
    engine::Node* crowd = groupMoving != nullptr ? groupMoving->CenterOfFormation() : nullptr;
    const engine::Vector3 at = crowd != nullptr ? crowd->GetPosition() : CenterSpawnPoint();
    if (QB_CharacterController* soldier = CreateCharacter(at, true)) {
      soldier->GetNode().SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    }
    // Counts attempts, not successes, so a pool that yields nothing cannot keep the loop running
    // forever.
    ++added;
    co_await engine::EndOfFrame{};
    if (added >= extra || stopped) break;
  }
}

void QB_Manager::RemoveCharacter(ItemType type, int number) {
  int count = number;
  // For Mul the number is a divisor and the quotient is how many are lost: 10 soldiers with 2 lose
  // 5, and with 3 lose 3. Zero is caught to avoid a division by zero.
  if (type == ItemType::Mul) count = number == 0 ? 0 : CountCurrentChars() / number;
  for (int i = 0; i < count; ++i) RemoveCharacter();
}

void QB_Manager::RemoveCharacter() {
  if (!listCharacters.empty()) {
    // The soldier is hurt rather than erased here, so it leaves the list through its own death.
    listCharacters.front()->TakeDamage(100.0f);
    return;
  }
  EndGameFromPlaying(false);
  totalRewardCoin = 0.0f;
}

// Takes a soldier off the roster and ends the level when it was the last one. EndGame acts as a
// latch: once set, later calls cannot start a second ending.
void QB_Manager::RemoveCharacter(QB_CharacterController* character) {
  EraseUnit(listCharacters, character);
  EraseUnit(listDropDownCharacters, character);
  if (!listCharacters.empty()) return;
  isFighting = false;
  totalRewardCoin = 0.0f;
  if (EndGame) return;
  EndGame = true;
  if (IsLevelBonus()) {
    // A bonus level is won even when the whole crowd is lost.
    EndGameFromPlaying(true);
  } else if (!IsLevelBoss()) {
    EndGameFromPlaying(false);
  } else {
    // A lost boss level waits two real seconds before ending. EndGame is already set, so another
    // removal in that time does not start a second wait.
    StartRoutine(BossLossLater());
  }
}

engine::Routine QB_Manager::BossLossLater() {
  co_await engine::WaitRealSeconds{2.0f};
  EndGameFromPlaying(false);
}

// The unit also stays in its main list; RemoveCharacter and RemoveEnemy therefore erase it from
// both.
void QB_Manager::AddCharacterToDropList(QB_CharacterController* character) {
  if (character == nullptr) return;
  character->StartDropDown();
  listDropDownCharacters.push_back(character);
}

QB_CharacterController* QB_Manager::GetRandomSoldier() {
  if (listCharacters.empty()) return nullptr;
  // Relies on Range leaving out its upper bound: with 5 soldiers the index has to be 0 to 4.
  const int index = GetWorld().GetRandom().Range(0, CountCurrentChars());
  return listCharacters[static_cast<size_t>(index)];
}

void QB_Manager::ChangeGun(const std::string& ID) {
  // Remembered so that soldiers created later take the same gun.
  currentGunID = ID;
  for (size_t i = 0; i < listCharacters.size(); ++i) {
    listCharacters[i]->TakeGun(ID, i % QB_GameConstants::PLAY_SOUND_GUN_DIVIDE == 0);
  }
}

// An id missing from the table changes nothing; if several rows share it, the last one wins.
void QB_Manager::ChangeColor(int id) {
  const std::vector<TeamColor>& teamColors = GameTables::Of(GetWorld()).tables.teamColors;
  for (size_t i = 0; i < teamColors.size(); ++i) {
    if (teamColors[i].ID == id) {
      const TeamColor entry = teamColors[i];
      ChangeColor(entry);
    }
  }
}

void QB_Manager::ChangeColor(const TeamColor& color) {
  currentColor = color;
  for (size_t i = 0; i < listCharacters.size(); ++i) listCharacters[i]->ChangeColor(color);
  SetCountLabelColor(color, CountCurrentChars());
}

// ---- the enemy registry ----

QB_CharacterController* QB_Manager::CreateEnemy(engine::Vector3 pos, bool enableCollider) {
  return CreateEnemy(QB_GameConstants::OBJ_POOL_ENEMY_SOLDIER, pos, enableCollider);
}

// The enemy is registered only after its set-up. From then on OnBonusUpdate runs it, and the end
// fight cannot be won until it has left listEnemy.
QB_CharacterController* QB_Manager::CreateEnemy(std::string_view poolName, engine::Vector3 pos, bool enableCollider) {
  QB_CharacterController* enemy = SpawnUnit(poolName, pos);
  if (enemy == nullptr) return nullptr;
  enemy->Init();
  enemy->EnableCollider(enableCollider);
  listEnemy.push_back(enemy);
  return enemy;
}

QB_CharacterController* QB_Manager::CreateTruckEnemy(std::string_view poolName, engine::Vector3 pos,
                                                     bool enableCollider) {
  GetWorld().GetLog().Info("poolName:{}", poolName);
  QB_CharacterController* truck = SpawnUnit(poolName, pos);
  if (truck == nullptr) return nullptr;
  truck->Init();
  truck->EnableCollider(enableCollider);
  // Trucks have their own list, so they are updated in the end fight without holding up the win.
  listTruck.push_back(truck);
  return truck;
}

QB_CharacterController* QB_Manager::CreateBarrel(std::string_view poolName, engine::Vector3 pos, bool enableCollider) {
  QB_CharacterController* barrel = SpawnUnit(poolName, pos);
  if (barrel == nullptr) return nullptr;
  barrel->Init();
  barrel->EnableCollider(enableCollider);
  // Barrels count as enemies: updated with them, and they must go before an end fight is won.
  listEnemy.push_back(barrel);
  return barrel;
}

void QB_Manager::RemoveEnemy(QB_CharacterController* enemy) {
  // Looked up before the erase, which would lose the answer. A second call for the same enemy, or
  // one after OnEndingIn has cleared the list, raises no EnemyKilled.
  const bool registered = std::find(listEnemy.begin(), listEnemy.end(), enemy) != listEnemy.end();
  EraseUnit(listEnemy, enemy);
  if (registered) RaiseEvent(events::EnemyKilled{});
  EraseUnit(listDropDownCharacters, enemy);
}

void QB_Manager::RemoveTruckEnemy(QB_CharacterController* truck) {
  const bool registered = std::find(listTruck.begin(), listTruck.end(), truck) != listTruck.end();
  EraseUnit(listTruck, truck);
  // A truck shot down is an enemy killed too.
  if (registered) RaiseEvent(events::EnemyKilled{});
}

}  // namespace game
