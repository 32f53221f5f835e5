#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/math/MathTypes.h"
#include "engine/routines/Routine.h"
#include "game/core/CrowdRoster.h"
#include "game/core/EnemyRegistry.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelEnd.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/RunState.h"
#include "game/core/StateMachine.h"
#include "game/tables/MapMasterData.h"
#include "game/tables/TeamColor.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

namespace game {

class QB_CharacterController;
class QB_SoldierController;
class QB_GroupMovingController;
class QB_LevelController;
class EndGameTrigger;
class GSystem;
class UserData;

enum class LastLevelResult { Win = 0, Lose = 1 };
const char* LastLevelResultName(LastLevelResult result);  // "Win" / "Lose"

// The game manager: owns the state machine, the crowd roster, the enemy and
// truck registry and the end of a level. Units never update themselves; the
// state's per-frame handler drives them. Units and the level see it only
// through the narrow interfaces it implements (RunState, CrowdRoster,
// EnemyRegistry, LevelEnd).
class QB_Manager final : public engine::SceneSingleton<QB_Manager>,
                         public RunState,
                         public CrowdRoster,
                         public EnemyRegistry,
                         public LevelEnd {
 public:
  QB_Manager();
  ~QB_Manager() override;

  // ---- scene references (set by the scene builder) ----
  engine::Node* centerSpawnPoint = nullptr;  // follows the crowd; the progress bar reads its z
  engine::Node* stickmanGroup = nullptr;     // parent of every soldier
  QB_GroupMovingController* groupMoving = nullptr;
  engine::Node* uiShowNumberChar = nullptr;  // crowd-count label: the node carrying its QB_NumberCharUI
  engine::ParticleSystem* congratulationEffect = nullptr;
  EndGameTrigger* endgameTrigger = nullptr;

  // ---- flow state ----
  std::string previousState;
  float startPlayTime = 0.0f;
  float playTime = 0.0f;
  float nextTimeToTrackGameProgress = 0.0f;
  float timeProgressTrackingInterval = 10.0f;
  int numberPlayTime = 0;
  LastLevelResult lastLevelResult = LastLevelResult::Win;
  bool isFighting = false;
  bool isWinning = false;
  bool EndGame = false;
  bool stopped = false;
  bool CanCheckEndGame = false;
  engine::Vector3 spawnPoint{0.0f};
  float totalMapLegth = 0.0f;
  float totalRewardCoin = 0.0f;
  int numberStart = 1;
  int endgameFormationSizeX = 10;
  float SpeedMultiplier = 1.0f;

  // ---- roster and registry ----
  std::vector<QB_CharacterController*> listCharacters;
  std::vector<QB_CharacterController*> listDropDownCharacters;
  std::vector<QB_CharacterController*> listEnemy;
  std::vector<QB_CharacterController*> listTruck;
  std::string currentGunID;
  TeamColor currentColor;

  // ---- start-up and states ----
  // Runs once when the manager wakes: frame rate, player record, state machine.
  void Initialized();
  // Enters "MainMenu" and builds the level at the end of this frame.
  void StartGame();
  void TapToPlay();
  void ShowSetting();
  void HideSetting();
  void PauseGame();
  void ResumeGame();
  bool IsPauseGame() const override;
  void ShowTutorial() { PauseGame(); }
  // Real seconds since the last TapToPlay.
  float GetPlayTime() const;
  int CountCurrentChars() const { return static_cast<int>(listCharacters.size()); }
  // Name of the current state; empty before StartGame.
  const std::string& CurrentState() const { return _stateMachine.CurrentStateName(); }
  StateMachine& GetStateMachine() { return _stateMachine; }

  // Entry handlers and per-frame passes (the state machine calls them; public
  // so a test can drive one alone).
  void OnMainMenuIn();
  void OnPlayingIn();
  void OnInit();
  void OnPlaying();
  void OnPausing() {}
  void OnEnding();
  void UpdateShootingSound();
  void TrackGameProgress();

  // ---- roster ----
  QB_CharacterController* CreateCharacter(engine::Vector3 pos, bool enableCollider);
  QB_CharacterController* CreateCharacter();
  // Starts a routine adding soldiers one per frame at the crowd node.
  void AddMoreCharacter(ItemType type, int number) override;
  void RemoveCharacter(ItemType type, int number) override;
  void RemoveCharacter();
  // A unit's death: off the roster and the fall list; decides the level when
  // the roster empties.
  void RemoveCharacter(QB_CharacterController* character) override;
  void AddCharacterToDropList(QB_CharacterController* character) override;
  QB_CharacterController* GetRandomSoldier() override;
  void ChangeGun(const std::string& ID) override;
  void ChangeColor(int id);
  void ChangeColor(const TeamColor& color);

  // ---- enemy registry ----
  QB_CharacterController* CreateEnemy(engine::Vector3 pos, bool enableCollider) override;
  QB_CharacterController* CreateEnemy(std::string_view poolName, engine::Vector3 pos, bool enableCollider) override;
  QB_CharacterController* CreateTruckEnemy(std::string_view poolName, engine::Vector3 pos,
                                           bool enableCollider) override;
  QB_CharacterController* CreateBarrel(std::string_view poolName, engine::Vector3 pos, bool enableCollider) override;
  void RemoveEnemy(QB_CharacterController* enemy) override;
  void RemoveTruckEnemy(QB_CharacterController* truck) override;
  const std::vector<QB_CharacterController*>& Enemies() const override { return listEnemy; }
  void RegisterEnemy(QB_CharacterController* enemy) override { listEnemy.push_back(enemy); }
  void ForgetEnemy(QB_CharacterController* enemy) override { std::erase(listEnemy, enemy); }

  // ---- end of level ----
  void OnEndGameTrigger(engine::Vector3 endgameCameraPos) override;
  void BonusGame(engine::Vector3 endgameCameraPos);
  void EndGameFromPlaying(bool isWin) override;
  void EndGameFromBonusState(bool isWin);
  void ForceDieEndGameByStuck() override;
  void ForcePlayerDieEndGameByStuck() override;
  void AllowEndGameCheck() override { CanCheckEndGame = true; }
  void HomeCallBack() { ReturnToMainMenu(); }
  void ReturnToMainMenu();
  void OnBonusIn();
  void OnBonusUpdate();
  void OnEndingIn();
  void ClearTruck();
  // Coin income of the saved coin upgrade + the level's reward + bonus-mode coins.
  float ComputeRewardCoin() const;

  // ---- read-only accessors ----
  bool IsFighting() const { return isFighting; }
  int EndgameFormationSizeX() const override { return endgameFormationSizeX; }
  QB_GroupMovingController* GroupMovingController() const override { return groupMoving; }
  engine::Vector3 CenterSpawnPoint() const;
  const std::vector<QB_CharacterController*>& Soldiers() const override { return listCharacters; }
  const TeamColor& CurrentTeamColor() const override { return currentColor; }
  // The level being played (none before the first build).
  QB_LevelController* CurrentMap() const;
  bool IsLevelBonus() const override;
  bool IsLevelBoss() const;
  float GetSpeedMultiplier() const override { return SpeedMultiplier; }
  void SetSpeedMultiplier(float value) override { SpeedMultiplier = value; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Routine StartGameAtEndOfFrame();
  engine::Routine AddCharacterRoutine(int extra);
  engine::Routine BonusEndScreenLater();
  engine::Routine BossLossLater();
  // Fires a trigger; before StartGame there is no state, and that is logged.
  void FireTrigger(const char* trigger);
  void ShowGameplayScreen();
  // The HUD's distance bar, 0..100, when the HUD exists.
  void SetGameplayProgress(float percent);
  void ShowEndScreen();
  void TrackingLevelProgressFail();
  void ShowCountLabel(bool visible);
  void SetCountLabel(int count);
  void SetCountLabelColor(const TeamColor& color, int count);
  void StopLevelRoutines();
  void ReturnToPool(QB_CharacterController& unit);
  QB_CharacterController* SpawnUnit(std::string_view poolName, engine::Vector3 pos);
  UserData* Record() const;
  // Tells sound, tracking and the run what happened (see GameEvents.h).
  template <class E>
  void RaiseEvent(const E& event) {
    GameEvents::Of(GetWorld()).Raise(event);
  }
  float RealTime() const;

  StateMachine _stateMachine;
  bool initialized = false;
  int shownCount = -1;  // what the count label shows, so it is only rewritten on change
  engine::FrameProfiler::SectionId unitsSection = 0;
};

}  // namespace game
