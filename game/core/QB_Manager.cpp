// Start-up, the five states with their entry handlers and per-frame passes,
// pause and the settings popup.
#include "game/core/QB_Manager.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Logger.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/tables/UpgradeCollections.h"
#include "game/units/QB_CharacterController.h"
#include "game/units/QB_GroupMovingController.h"

#include <glm/geometric.hpp>

#include <string>

namespace game {

const char* LastLevelResultName(LastLevelResult result) { return result == LastLevelResult::Win ? "Win" : "Lose"; }

QB_Manager::QB_Manager() = default;
QB_Manager::~QB_Manager() = default;

// Units and the level find the manager through the interface they need.
RunState* RunState::Find(engine::World& world) { return QB_Manager::Instance(world); }
CrowdRoster* CrowdRoster::Find(engine::World& world) { return QB_Manager::Instance(world); }
EnemyRegistry* EnemyRegistry::Find(engine::World& world) { return QB_Manager::Instance(world); }
LevelEnd* LevelEnd::Find(engine::World& world) { return QB_Manager::Instance(world); }

void QB_Manager::Awake() {
  SceneSingleton::Awake();
  // A second manager leaves here, before it can touch the player record or set up states of its
  // own.
  if (IsDuplicate()) return;
  unitsSection = GetWorld().GetProfiler().Section("units");
  Initialized();
}

void QB_Manager::Update() {
  // Every unit's per-frame work runs inside the state's pass.
  engine::FrameProfiler::Scope timed(GetWorld().GetProfiler(), unitsSection);
  _stateMachine.Update();
}

void QB_Manager::Initialized() {
  // The method is public, so the flag keeps a later call from creating every state and transition
  // a second time.
  if (initialized) return;
  initialized = true;
  engine::World& world = GetWorld();
  world.GetTime().targetFrameRate = 60;

  // Someone may already hold the record (GSystem loads it on first use);
  // loading again would drop changes that are not saved yet.
  if (GSystem* system = GSystem::Instance(world); system != nullptr && !system->userData) system->LoadUserData();

  // Handlers given to CreateState are the per-frame passes that Update drives; those given to
  // CreateTransition run once, when their trigger fires. Pause has no transition, because
  // PauseGame and ResumeGame set the state directly, and its pass is empty, so no unit is updated
  // while it is current.
  _stateMachine.CreateState(QB_GameConstants::MAINMENU, [this] { OnInit(); });
  _stateMachine.CreateState(QB_GameConstants::PLAYING, [this] { OnPlaying(); });
  _stateMachine.CreateState(QB_GameConstants::PAUSE, [this] { OnPausing(); });
  _stateMachine.CreateState(QB_GameConstants::ENDING, [this] { OnEnding(); });
  _stateMachine.CreateState(QB_GameConstants::BONUS, [this] { OnBonusUpdate(); });

  _stateMachine.CreateTransition(QB_GameConstants::MAINMENU, QB_GameConstants::PLAYING,
                                 QB_GameConstants::MAINMENU_TO_PLAYING, [this] { OnPlayingIn(); });
  _stateMachine.CreateTransition(QB_GameConstants::PLAYING, QB_GameConstants::ENDING,
                                 QB_GameConstants::PLAYING_TO_ENDING, [this] { OnEndingIn(); });
  _stateMachine.CreateTransition(QB_GameConstants::ENDING, QB_GameConstants::MAINMENU,
                                 QB_GameConstants::ENDING_TO_MAINMENU, [this] { OnMainMenuIn(); });
  _stateMachine.CreateTransition(QB_GameConstants::ENDING, QB_GameConstants::PLAYING,
                                 QB_GameConstants::ENDING_TO_PLAYING, [this] { OnPlayingIn(); });
  _stateMachine.CreateTransition(QB_GameConstants::PLAYING, QB_GameConstants::BONUS,
                                 QB_GameConstants::PLAYING_TO_BONUS, [this] { OnBonusIn(); });
  _stateMachine.CreateTransition(QB_GameConstants::BONUS, QB_GameConstants::ENDING,
                                 QB_GameConstants::BONUS_TO_ENDING, [this] { OnEndingIn(); });

  // Kept as the fallback gun: OnMainMenuIn equips this one when there is no record to read at that
  // moment.
  if (const UserData* record = Record()) currentGunID = record->currentGunID;
}

// Null both when the scene has no GSystem and when no record is loaded yet, so callers check
// before use. The pointer is borrowed; GSystem keeps the ownership.
UserData* QB_Manager::Record() const {
  GSystem* system = GSystem::Instance(GetWorld());
  return system == nullptr ? nullptr : system->userData.get();
}

float QB_Manager::RealTime() const { return static_cast<float>(GetWorld().GetTime().realtimeSinceStartup); }

QB_LevelController* QB_Manager::CurrentMap() const {
  QB_LevelManager* levels = QB_LevelManager::Instance(GetWorld());
  return levels == nullptr ? nullptr : levels->CurrentMap();
}

bool QB_Manager::IsLevelBonus() const {
  const QB_LevelController* map = CurrentMap();
  return map != nullptr && map->IsLevelBonus();
}

bool QB_Manager::IsLevelBoss() const {
  const QB_LevelController* map = CurrentMap();
  return map != nullptr && map->IsLevelBoss();
}

// Without a centre marker the answer stays at the level's spawn point, so a progress bar fed from
// it does not move with the crowd.
engine::Vector3 QB_Manager::CenterSpawnPoint() const {
  return centerSpawnPoint != nullptr ? centerSpawnPoint->GetPosition() : spawnPoint;
}

void QB_Manager::FireTrigger(const char* trigger) {
  if (_stateMachine.CurrentState() == nullptr) {
    GetWorld().GetLog().Error("QB_Manager: \"{}\" before the game started", trigger);
    return;
  }
  _stateMachine.ProcessTriggerEvent(trigger);
}

// Setting the state directly runs no transition handler, which is why the routine calls
// OnMainMenuIn itself. Until the end of the frame the state is already MainMenu but its level is
// not built.
void QB_Manager::StartGame() {
  GetWorld().GetLog().Info("--- Corvane Test Start Game ---");
  _stateMachine.SetCurrentState(QB_GameConstants::MAINMENU);
  StartRoutine(StartGameAtEndOfFrame());
}

engine::Routine QB_Manager::StartGameAtEndOfFrame() {
  co_await engine::EndOfFrame{};
  OnMainMenuIn();
}

// Reached from StartGame's routine and from the Ending to MainMenu transition. The order matters:
// the old level and crowd are cleared first, then the map is built, and only then can its spawn
// point place the runner and the new soldiers.
void QB_Manager::OnMainMenuIn() {
  engine::World& world = GetWorld();
  QB_LevelManager* levels = QB_LevelManager::Instance(world);
  if (levels != nullptr) levels->ManualReset();
  listEnemy.clear();
  // Fallers of the last level went back to their pools with it.
  listDropDownCharacters.clear();
  // A level replaced from the main menu (a skipped bonus level) still has its
  // crowd standing; the new level brings its own.
  if (!listCharacters.empty()) {
    // The loop walks a copy while the roster is already empty, so nothing a soldier's reset does
    // to the roster can upset the iteration.
    const std::vector<QB_CharacterController*> soldiers = listCharacters;
    listCharacters.clear();
    for (QB_CharacterController* soldier : soldiers) {
      soldier->ManualReset();
      ReturnToPool(*soldier);
    }
  }
  EndGame = false;
  isWinning = false;
  stopped = false;

  UserData* record = Record();
  // One soldier is the default, and it stands when the config, the upgrade table or the row for
  // the saved level is absent. Without a record the row of level 1 is looked up.
  numberStart = 1;
  if (auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(world)) {
    if (auto* upgrades = config->GetConfig<UpgradeCharacterCollection>()) {
      const int level = record != nullptr ? record->LevelNumberStartChar : 1;
      if (auto row = upgrades->GetUpgradeCharacterDataByLevel(level)) numberStart = row->Number;
    }
  }

  if (levels != nullptr) {
    levels->CreateMap(record != nullptr ? record->LevelMap : 1, numberStart);
  } else {
    world.GetLog().Error("QB_Manager: no level manager in the scene; nothing to build");
  }
  // Read only after CreateMap, since before it the level manager could not name the new level. It
  // may still be null, and the lines below then fall back to the origin and a zero length.
  QB_LevelController* map = CurrentMap();
  // Every new level starts without bonus coins: they belong to the level
  // that collected them (a bonus level's barrels) and were paid with its
  // reward. Zeroing them only for a bonus level would pay them again with
  // every later reward.
  if (record != nullptr) record->CoinsInBonusMode = 0;
  if (groupMoving != nullptr) groupMoving->ResetCamera();

  spawnPoint = map != nullptr ? map->SpawnPoint() : engine::Vector3(0.0f);
  // The runner first: the centre marker may ride on it.
  if (groupMoving != nullptr) groupMoving->GetNode().SetPosition(spawnPoint);
  if (centerSpawnPoint != nullptr) centerSpawnPoint->SetPosition(spawnPoint);
  CanCheckEndGame = false;

  RaiseEvent(events::ShowMainMenu{});
  RaiseEvent(events::StopRunningSound{});
  RaiseEvent(events::PlayBackgroundMusic{});

  // A length of 0 stands for no map and makes OnPlaying leave the progress bar alone.
  totalMapLegth = map != nullptr ? glm::distance(spawnPoint, map->EndPoint()) : 0.0f;

  if (groupMoving != nullptr) {
    groupMoving->GetNode().SetPosition(spawnPoint);
    groupMoving->Init();
  }

  // A lone soldier stands exactly on the spawn point. Several are scattered over a flat disc of
  // radius 1 around it, the random y going to world z, so that they do not all start on one spot.
  if (numberStart == 1) {
    CreateCharacter(spawnPoint, true);
  } else {
    for (int i = 0; i < numberStart; ++i) {
      const engine::Vector2 disc = world.GetRandom().InsideUnitCircle();
      CreateCharacter(spawnPoint + engine::Vector3(disc.x, 0.0f, disc.y), true);
    }
  }
  ChangeGun(record != nullptr ? record->currentGunID : currentGunID);
  ShowCountLabel(true);
  SetCountLabel(CountCurrentChars());
  RaiseEvent(events::LogActionPhase{});
}

void QB_Manager::TapToPlay() {
  // A second tap during the run would restart the play clock and report a new start.
  if (CurrentState() != QB_GameConstants::MAINMENU) {
    GetWorld().GetLog().Warning("QB_Manager: tap to play outside the main menu (\"{}\") ignored", CurrentState());
    return;
  }
  // Set before the trigger, because OnPlayingIn runs as part of that transition and already sets
  // the soldiers moving.
  if (IsLevelBoss()) isFighting = true;
  startPlayTime = RealTime();
  FireTrigger(QB_GameConstants::MAINMENU_TO_PLAYING);
  RaiseEvent(events::TrackGameStart{"empty"});
  RaiseEvent(events::StartFpsCounting{});
}

void QB_Manager::ShowGameplayScreen() {
  RaiseEvent(events::ShowGameplayScreen{[this] { ShowSetting(); }});
}

// Entered from the main menu and also straight from Ending. Resuming from a pause does not come
// through here, so the reward total zeroed below survives a pause.
void QB_Manager::OnPlayingIn() {
  if (groupMoving != nullptr) {
    groupMoving->OnEnableFollowCamera(true);
    if (IsLevelBonus()) {
      groupMoving->MoveCameraIfMoveDirectionForward();
    } else if (IsLevelBoss()) {
      groupMoving->MoveCameraIfLevelBoss();
    }
  }
  ShowCountLabel(true);
  totalRewardCoin = 0.0f;
  ShowGameplayScreen();
  RaiseEvent(events::PlayRunningSound{});
  for (size_t i = 0; i < listCharacters.size(); ++i) {
    listCharacters[i]->EnableCollider(true);
    listCharacters[i]->Move();
  }
  const std::string result = LastLevelResultName(lastLevelResult);
  // Only the values 1 and 2 of numberPlayTime are reported, each with its own event and the result
  // of the level before; with other values nothing is raised.
  if (numberPlayTime == 2) {
    RaiseEvent(events::LogLevelUnlock2{result});
  } else if (numberPlayTime == 1) {
    RaiseEvent(events::LogLevelUnlock1{result});
  }
  if (groupMoving != nullptr) groupMoving->CalculateCoinPos();
}

// Despite its name this is the main menu's per-frame pass. Soldiers only adjust to the group
// centre here; their OnUpdate waits for OnPlaying.
void QB_Manager::OnInit() {
  for (size_t i = 0; i < listCharacters.size(); ++i) listCharacters[i]->UpdateGroupToLocalCenter();
}

// One frame of the run: the map and the group move first, so soldiers, fallers, enemies and trucks
// update against this frame's positions. The roster is judged last, after all deaths of the pass.
void QB_Manager::OnPlaying() {
  const float deltaTime = GetWorld().GetTime().deltaTime;
  playTime += deltaTime;
  if (UserData* record = Record()) record->AddCoinBonus(0);
  if (QB_LevelController* map = CurrentMap()) map->OnUpdate();
  if (groupMoving != nullptr) {
    groupMoving->UpdateGroupMove(deltaTime);
    groupMoving->UpdateInput();
  }
  if (totalMapLegth > 0.0f) SetGameplayProgress(CenterSpawnPoint().z / totalMapLegth * 100.0f);
  // Index walks that re-read the size: a unit dying in its update shortens the pass.
  for (size_t i = 0; i < listCharacters.size(); ++i) {
    // The pointer is held because OnUpdate may take this soldier off the roster; indexing again
    // would then reach the next soldier or run past the end.
    QB_CharacterController* soldier = listCharacters[i];
    soldier->OnUpdate(deltaTime);
    soldier->UpdateGroupToLocalCenter();
  }
  for (size_t i = 0; i < listDropDownCharacters.size(); ++i) listDropDownCharacters[i]->UpdateDropDown();
  for (size_t i = 0; i < listEnemy.size(); ++i) listEnemy[i]->OnUpdate(deltaTime);
  for (size_t i = 0; i < listTruck.size(); ++i) listTruck[i]->OnUpdate(deltaTime);

  // With nobody left the run counts as lost and goes to Ending, except on a boss level, where this
  // pass fires no trigger. The early return also skips the gunfire level and the progress
  // tracking.
  if (listCharacters.empty()) {
    isWinning = false;
    if (!IsLevelBoss()) FireTrigger(QB_GameConstants::PLAYING_TO_ENDING);
    SetCountLabel(0);
    return;
  }
  SetCountLabel(CountCurrentChars());
  UpdateShootingSound();
  TrackGameProgress();
}

// Below 15 soldiers each gun is heard by itself and the volley level is 0. From 15 on, the crowd
// sound takes over with one level per full 15, capped at 3: 14 gives 0, 15 gives 1, 44 gives 2,
// and 45 or 100 gives 3.
void QB_Manager::UpdateShootingSound() {
  const int n = CountCurrentChars();
  int k = 0;
  if (n >= 15) {
    k = std::min(3, n / 15);
    RaiseEvent(events::SetIndependentShootingSfx{false});
  } else {
    RaiseEvent(events::SetIndependentShootingSfx{true});
  }
  RaiseEvent(events::PlayLongShootSound{k});
}

void QB_Manager::TrackGameProgress() {
  const UserData* record = Record();
  if (record == nullptr || record->LevelMap != 1) return;
  if (playTime <= nextTimeToTrackGameProgress) return;
  // From its initial 0 the threshold steps by 10, so the first pass raises nothing and moves it to
  // 10; once playTime exceeds 10 the first event goes out and it becomes 20. The exact float
  // comparisons hold because these sums are exact, but another interval would miss them.
  if (nextTimeToTrackGameProgress == 10.0f) {
    RaiseEvent(events::LogActionPhase10{});
  } else if (nextTimeToTrackGameProgress == 20.0f) {
    RaiseEvent(events::LogActionPhase20{});
  } else if (nextTimeToTrackGameProgress == 30.0f) {
    RaiseEvent(events::LogActionPhase30{});
  }
  nextTimeToTrackGameProgress += timeProgressTrackingInterval;
}

void QB_Manager::OnEnding() {
  // Desktop shortcut for the end screen's home button.
  if (GetWorld().GetInput().GetKeyDown(engine::KeyCode::R)) ReturnToMainMenu();
}

void QB_Manager::PauseGame() {
  // A second pause must not forget where to resume.
  if (IsPauseGame()) return;
  for (size_t i = 0; i < listCharacters.size(); ++i) listCharacters[i]->PauseRigibody(true);
  // Saved before the switch; read afterwards it would be Pause itself, and ResumeGame would never
  // get out.
  previousState = CurrentState();
  _stateMachine.SetCurrentState(QB_GameConstants::PAUSE);
  RaiseEvent(events::StopFpsCounting{false});
}

void QB_Manager::ResumeGame() {
  // The saved name is empty if the pause came before StartGame, and then there is no state to
  // return to.
  if (!IsPauseGame() || previousState.empty()) {
    GetWorld().GetLog().Warning("QB_Manager: resume without a pause");
    return;
  }
  for (size_t i = 0; i < listCharacters.size(); ++i) listCharacters[i]->PauseRigibody(false);
  // Set directly instead of by a trigger, so the entry handler does not run again and the run
  // continues where it stopped.
  _stateMachine.SetCurrentState(previousState);
  RaiseEvent(events::StartFpsCounting{});
}

bool QB_Manager::IsPauseGame() const { return CurrentState() == QB_GameConstants::PAUSE; }

void QB_Manager::ShowSetting() {
  PauseGame();
  // The flag is read after PauseGame and so tells the screen that the game is held. The close
  // callback keeps a bare pointer to the manager, so it must not be called once the manager is
  // gone.
  RaiseEvent(events::ShowSettingScreen{IsPauseGame(), [this] { HideSetting(); }});
}

void QB_Manager::HideSetting() {
  ResumeGame();
  RaiseEvent(events::HideSettingScreen{});
  ShowGameplayScreen();
}

// Runs on through pauses, since PauseGame does not shift the start time; playTime, in contrast,
// grows by the frame time in OnPlaying.
float QB_Manager::GetPlayTime() const { return RealTime() - startPlayTime; }

void QB_Manager::SetGameplayProgress(float percent) { RaiseEvent(events::GameplayProgress{percent}); }

// The label is the scene's uiShowNumberChar; without one there is nothing to tell.
void QB_Manager::ShowCountLabel(bool visible) {
  if (uiShowNumberChar == nullptr) return;
  RaiseEvent(events::CrowdLabelShown{visible});
}

void QB_Manager::SetCountLabel(int count) {
  // shownCount starts at -1, so even a first count of 0 is sent. After that OnPlaying can call
  // this every frame and only a changed number raises an event.
  if (count == shownCount || uiShowNumberChar == nullptr) return;
  shownCount = count;
  RaiseEvent(events::CrowdCountChanged{count});
}

void QB_Manager::SetCountLabelColor(const TeamColor& color, int count) {
  if (uiShowNumberChar == nullptr) return;
  // A new colour is sent even when the number is unchanged. Storing the count here keeps the next
  // SetCountLabel with the same number silent, as this event already carried it.
  shownCount = count;
  RaiseEvent(events::CrowdColorChanged{color.ID, color.Color, count});
}

}  // namespace game
