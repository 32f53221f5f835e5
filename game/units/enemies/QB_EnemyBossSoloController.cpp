#include "game/units/enemies/QB_EnemyBossSoloController.h"

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "game/core/LevelEnd.h"
#include "game/tables/QB_SkillCollection.h"
#include "game/tables/UnitCollection.h"
#include "game/core/GameEvents.h"
#include "game/units/skills/QB_SkillHandler.h"
#include "game/core/GameLayers.h"

namespace game {

void QB_EnemyBossSoloController::Init() {
  QB_EnemyController::Init();
  maxhealth = health = hp;
  hadContact = false;
  layerMask = engine::Layers::MaskOf(GameLayers::Agent);
  ShowHealth(100.0f);
  ShowCountDown(100.0f);
}

void QB_EnemyBossSoloController::SetData(const UnitData& masterData) {
  QB_EnemyController::SetData(masterData);
  maxhealth = health = hp;
  if (m_skillHandler != nullptr) {
    m_skillHandler->Initialize(m_skillMap != nullptr ? m_skillMap->GetSkill(masterData.Skill) : nullptr);
  }
  ShowHealth(100.0f);
}

void QB_EnemyBossSoloController::OnUpdate(float deltaTime) {
  // Never looks for the crowd: it walks its road and follows the curves.
  UpdateGroupMove(deltaTime);
  health = hp;
  ShowHealth(maxhealth > 0.0f ? hp / maxhealth * 100.0f : 0.0f);
  const QB_SkillConfig* attack = m_skillHandler != nullptr ? m_skillHandler->Config() : nullptr;
  if (attack != nullptr && attack->SkillLifeTime() > 0.0f) {
    ShowCountDown(m_skillHandler->LifeTime() / attack->SkillLifeTime() * 100.0f);
  }
}

void QB_EnemyBossSoloController::CheckDead() {
  if (hp > 0.0f) return;
  GetWorld().GetLog().Info("Boss down: the level is won");
  ShowHealth(0.0f);
  ShowCountDown(0.0f);
  if (m_skillHandler != nullptr) m_skillHandler->Stop();
  // Falls and leaves the enemy list like any enemy, so an end fight with the
  // boss in it is won by its death too; then the level is won.
  QB_EnemyController::CheckDead();
  LevelEnd* end = levelEnd != nullptr ? levelEnd : LevelEnd::Find(GetWorld());
  if (end != nullptr) end->EndGameFromPlaying(true);
}

void QB_EnemyBossSoloController::ShowHealth(float percent) {
  GameEvents::Of(GetWorld()).Raise(events::BossHealthShown{percent});
}

void QB_EnemyBossSoloController::ShowCountDown(float percent) {
  GameEvents::Of(GetWorld()).Raise(events::BossCountDownShown{percent});
}

}  // namespace game
