// How a level ends: the finish, the end fight and its stuck rules, the
// reward, the end screen and the way back to the main menu.
#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/level/EndGameTrigger.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/tables/UpgradeCollections.h"
#include "game/units/QB_CharacterController.h"
#include "game/units/QB_GroupMovingController.h"

#include <fmt/format.h>


namespace game {

// Both ways out of play, BonusGame and EndGameFromPlaying, call this so that spawning does not go
// on behind the end fight or the end screen.
void QB_Manager::StopLevelRoutines() {
  if (QB_LevelManager* levels = QB_LevelManager::Instance(GetWorld())) levels->StopSpawnEnemy();
}

// A bonus level has no end fight and goes straight to the ending as a win; other levels go through
// BonusGame first.
void QB_Manager::OnEndGameTrigger(engine::Vector3 endgameCameraPos) {
  if (IsLevelBonus()) {
    EndGameFromPlaying(true);
  } else {
    BonusGame(endgameCameraPos);
  }
}

void QB_Manager::BonusGame(engine::Vector3 endgameCameraPos) {
  // AddCharacterRoutine reads this flag after its end-of-frame wait, so a crowd still growing
  // stops there instead of filling up during the end fight.
  stopped = true;
  StopLevelRoutines();
  FireTrigger(QB_GameConstants::PLAYING_TO_BONUS);
  for (size_t i = 0; i < listCharacters.size(); ++i) {
    if (engine::Rigidbody* body = listCharacters[i]->GetRigidbody()) body->SetKinematic(true);
  }
  if (groupMoving != nullptr) {
    if (IsLevelBonus()) {
      groupMoving->ResetCamera();
    } else {
      groupMoving->OnEndingCamera(endgameCameraPos);
    }
  }
}

void QB_Manager::OnBonusIn() {
  RaiseEvent(events::PlayRunningSound{});
  SetGameplayProgress(100.0f);
  RaiseEvent(events::PlayApplauseSound{});
  ShowCountLabel(false);
}

void QB_Manager::OnBonusUpdate() {
  const float deltaTime = GetWorld().GetTime().deltaTime;
  // These loops go by index and reread size() because a unit that dies during an update leaves its
  // list at once, which would invalidate an iterator. If the unit at 2 goes, the one from 3 slides
  // into its place and is next updated in the following frame.
  for (size_t i = 0; i < listCharacters.size(); ++i) listCharacters[i]->OnUpdate(deltaTime);
  for (size_t i = 0; i < listEnemy.size(); ++i) listEnemy[i]->OnUpdate(deltaTime);
  for (size_t i = 0; i < listTruck.size(); ++i) listTruck[i]->OnUpdate(deltaTime);
  // Units keep updating while the verdict is held back. Enemies are checked before soldiers, so if
  // both lists empty in the same frame the fight is won. Trucks are not part of the check: one
  // still standing does not delay the win.
  if (!CanCheckEndGame) return;
  if (IsLevelBonus()) {
    EndGameFromBonusState(true);
  } else if (listEnemy.empty()) {
    EndGameFromBonusState(true);
  } else if (listCharacters.empty()) {
    EndGameFromBonusState(false);
  }
}

// isWinning has to be set before the trigger fires, because OnEndingIn chooses its win or lose
// branch from it. A loss leaves CanShowUpgradeUI as it was.
void QB_Manager::EndGameFromBonusState(bool isWin) {
  isWinning = isWin;
  if (isWin) {
    if (UserData* record = Record()) record->CanShowUpgradeUI = true;
  }
  FireTrigger(QB_GameConstants::BONUS_TO_ENDING);
}

// Ends the level without an end fight, either at the finish of a bonus level or when the crowd is
// lost. OnEndingIn clears the trucks again, which is harmless on an empty list.
void QB_Manager::EndGameFromPlaying(bool isWin) {
  ClearTruck();
  isWinning = isWin;
  StopLevelRoutines();
  FireTrigger(QB_GameConstants::PLAYING_TO_ENDING);
}

void QB_Manager::ForceDieEndGameByStuck() {
  // Each death leaves its list at once, so walk copies taken before the first kill.
  const std::vector<QB_CharacterController*> enemies = listEnemy;
  // Once this damage has emptied listEnemy, the next OnBonusUpdate that may check the result
  // declares a win.
  for (QB_CharacterController* enemy : enemies) enemy->TakeDamage(10000.0f);
  const std::vector<QB_CharacterController*> trucks = listTruck;
  for (QB_CharacterController* truck : trucks) truck->TakeDamage(999.0f);
}

void QB_Manager::ForcePlayerDieEndGameByStuck() {
  const std::vector<QB_CharacterController*> soldiers = listCharacters;
  for (QB_CharacterController* soldier : soldiers) soldier->TakeDamage(10000.0f);
}

void QB_Manager::ClearTruck() {
  const std::vector<QB_CharacterController*> trucks = listTruck;
  // Emptied before the resets, so a RemoveTruckEnemy call made during one finds nothing registered
  // and raises no EnemyKilled for a truck that was merely cleaned up.
  listTruck.clear();
  for (QB_CharacterController* truck : trucks) {
    truck->ManualReset();
    ReturnToPool(*truck);
  }
}

// Adds the upgrade income, the map's reward and the coins collected in bonus mode; a part whose
// source is missing counts as 0. Income 50, map 100 and bonus 20 give 170. Without a player record
// the income is looked up for level 0.
float QB_Manager::ComputeRewardCoin() const {
  engine::World& world = GetWorld();
  const UserData* record = Record();
  float income = 0.0f;
  if (auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(world)) {
    if (auto* coins = config->GetConfig<UpgradeCoinsCollection>()) {
      if (auto row = coins->GetCoinDataByLevel(record != nullptr ? record->LevelUpgradeCoin : 0)) {
        income = static_cast<float>(row->CoinEarn);
      }
    }
  }
  const QB_LevelController* map = CurrentMap();
  const float reward = map != nullptr ? static_cast<float>(map->CoinReward()) : 0.0f;
  const float bonus = record != nullptr ? static_cast<float>(record->CoinsInBonusMode) : 0.0f;
  return income + reward + bonus;
}

void QB_Manager::ShowEndScreen() {
  RaiseEvent(events::ShowEndScreen{[this] { HomeCallBack(); }, isWinning, totalRewardCoin});
}

// Gives a bonus level three seconds before its end screen. OnEndingIn has already sent
// TrackGameResult by then, so the total shown here can be higher than the one tracked.
engine::Routine QB_Manager::BonusEndScreenLater() {
  co_await engine::WaitRealSeconds{3.0f};
  // Barrels may have paid out in between.
  totalRewardCoin = ComputeRewardCoin();
  ShowEndScreen();
}

void QB_Manager::TrackingLevelProgressFail() {
  const QB_LevelController* map = CurrentMap();
  const float length = map != nullptr ? map->TotalMapLength() : 0.0f;
  const float travelled = groupMoving != nullptr ? groupMoving->TotalTravelDistance() : 0.0f;
  // Percentage of the map covered: 150 travelled out of 200 gives 75. A missing or zero length
  // reports 0 rather than dividing by zero.
  const float progress = length > 0.0f ? travelled / length * 100.0f : 0.0f;
  RaiseEvent(events::LogActionPhaseFail{progress, playTime});
}

void QB_Manager::OnEndingIn() {
  if (groupMoving != nullptr) groupMoving->OnEnableFollowCamera(false);
  RaiseEvent(events::StopRunningSound{});
  RaiseEvent(events::StopBackgroundMusic{});
  RaiseEvent(events::PlayLongShootSound{0});
  ShowCountLabel(false);
  isFighting = false;
  if (QB_LevelController* map = CurrentMap()) map->listLayer.clear();

  const std::vector<QB_CharacterController*> enemies = listEnemy;
  // Cleared ahead of the resets for the same reason as in ClearTruck: leftovers sent back to the
  // pool must not count as kills.
  listEnemy.clear();
  for (QB_CharacterController* enemy : enemies) {
    enemy->ManualReset();
    ReturnToPool(*enemy);
  }
  ClearTruck();
  if (endgameTrigger != nullptr) {
    endgameTrigger->ManualReset();
  } else if (QB_LevelController* map = CurrentMap(); map != nullptr && map->GetEndGameTrigger() != nullptr) {
    map->GetEndGameTrigger()->ManualReset();
  }

  const bool bonus = IsLevelBonus();
  // Overrides whatever verdict led here, so a bonus level always takes the win branch below.
  if (bonus) isWinning = true;
  const std::string seconds = fmt::format("{}", GetPlayTime());
  if (isWinning) {
    totalRewardCoin = ComputeRewardCoin();
    RaiseEvent(events::TrackGameResult{fmt::format("{}", totalRewardCoin), seconds, true});
    lastLevelResult = LastLevelResult::Win;
    if (congratulationEffect != nullptr) congratulationEffect->Play();
    if (bonus) {
      StartRoutine(BonusEndScreenLater());
    } else {
      ShowEndScreen();
    }
    RaiseEvent(events::LogActionPhaseResult{});
  } else {
    // The reward is not recomputed on a loss. RemoveCharacter sets totalRewardCoin to 0 when the
    // last soldier goes, and that value is shown and tracked.
    lastLevelResult = LastLevelResult::Lose;
    ShowEndScreen();
    TrackingLevelProgressFail();
    RaiseEvent(events::TrackGameResult{fmt::format("{}", totalRewardCoin), seconds, false});
  }
  ++numberPlayTime;
  RaiseEvent(events::StopFpsCounting{true});
}

// Enemies and trucks went back to the pool in OnEndingIn, but the surviving soldiers stay in the
// scene behind the end screen and are returned here.
void QB_Manager::ReturnToMainMenu() {
  // Only from the end of a level: a late second tap on the end screen must not
  // send the next level's crowd back to the pool.
  if (CurrentState() != QB_GameConstants::ENDING) {
    GetWorld().GetLog().Warning("QB_Manager: back to the main menu only from \"Ending\" (now \"{}\")", CurrentState());
    return;
  }
  const std::vector<QB_CharacterController*> soldiers = listCharacters;
  listCharacters.clear();
  for (QB_CharacterController* soldier : soldiers) {
    soldier->ManualReset();
    ReturnToPool(*soldier);
  }
  // Leaving the ending state is what makes a repeated call fail the check at the top.
  FireTrigger(QB_GameConstants::ENDING_TO_MAINMENU);
  RaiseEvent(events::HideEndScreen{});
}

}  // namespace game
