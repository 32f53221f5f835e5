// The boss on a boss level of the whole game, HUD included: its bars, its
// attacks and the win its death brings.
#include "game/units/enemies/QB_EnemyBossSoloController.h"

#include "engine/pool/PoolManager.h"
#include "engine/ui/RectTransform.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/level/QB_LevelManager.h"
#include "game/tables/UnitCollection.h"
#include "game/ui/screens/UIGameplay.h"
#include "game/ui/screens/UIMainMenu.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/skills/QB_SkillHandler.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

namespace GUI = DUroreduvi::GUI;

class BossTest : public screentest::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    scene->levelManager.readRemoteFlag = [](std::string_view, bool) { return true; };
    auto* maps = DUroreduvi::Config::ConfigManagerBase::Instance(*world)->GetConfig<game::MapsCollection>();
    for (const auto& row : maps->records) {
      if (row.IsBoss()) {
        Record().LevelMap = row.Level;
        break;
      }
    }
    Manager().OnMainMenuIn();
    Steps(2);
    Click(Screen<game::UIMainMenu>(GUI::GUI_UIMainMenuHandler)->tapToPlay);
    Steps(2);
    ASSERT_EQ(Manager().CurrentState(), "Playing");
  }

  game::QB_EnemyBossSoloController& Boss(std::string skill = "") {
    const glm::vec3 ahead = scene->groupMoving.GetNode().GetPosition() + glm::vec3(0.0f, 0.0f, 30.0f);
    auto* boss = dynamic_cast<game::QB_EnemyBossSoloController*>(Manager().CreateEnemy("EnemyBoss", ahead, true));
    EXPECT_NE(boss, nullptr);
    boss->Init();
    auto* units = DUroreduvi::Config::ConfigManagerBase::Instance(*world)->GetConfig<game::UnitCollection>();
    game::UnitData row = *units->GetUnitDataByID("B01");
    if (!skill.empty()) row.Skill = skill;
    boss->SetData(row);
    boss->SetVelocity({0.0f, 0.0f, -1.0f});
    return *boss;
  }

  float HealthBar() {
    game::UIGameplay* hud = Screen<game::UIGameplay>(GUI::GUI_UIGameplayHandler);
    return hud->progressMaskHealth->GetSize().x / hud->fullProgressHealthWidth * 100.0f;
  }
};

TEST_F(BossTest, TheHealthBarFollowsTheBossAndItsDeathWinsTheLevelOnce) {
  game::QB_EnemyBossSoloController& boss = Boss();
  Steps(1);
  EXPECT_NEAR(HealthBar(), 100.0f, 1e-3f);
  boss.TakeDamage(100.0f);
  Steps(1);
  EXPECT_NEAR(HealthBar(), 90.0f, 1e-3f);
  EXPECT_EQ(Manager().CurrentState(), "Playing");
  boss.TakeDamage(900.0f);
  EXPECT_EQ(Manager().CurrentState(), "Ending");
  EXPECT_TRUE(Manager().isWinning);
  EXPECT_NEAR(HealthBar(), 0.0f, 1e-3f);
  boss.TakeDamage(100.0f);
  Steps(5);
  EXPECT_EQ(log->Count("Boss down"), 1u);
}

TEST_F(BossTest, TheBossAttacksTheCrowdWithItsSkillAndTheCountdownBarShowsTheCycle) {
  Boss();
  game::UIGameplay* hud = Screen<game::UIGameplay>(GUI::GUI_UIGameplayHandler);
  Simulate(1.5f);  // the slam lands 1.2 s into its 3 s cycle
  EXPECT_GT(world->GetPools().CountSpawned("SkillSlam"), 0u);
  const float countdown = hud->progressMaskCountDown->GetSize().x / hud->fullProgressCountdownWidth * 100.0f;
  EXPECT_NEAR(countdown, (3.0f - 1.5f) / 3.0f * 100.0f, 2.0f);
}

TEST_F(BossTest, ABossWhoseSkillIsNoKeyOfTheSkillTableWalksButNeverAttacks) {
  game::QB_EnemyBossSoloController& boss = Boss("NoSuchSkill");
  EXPECT_TRUE(log->Contains("Skill config is null"));
  const float z = boss.GetNode().GetPosition().z;
  Simulate(4.0f);
  EXPECT_EQ(world->GetPools().CountSpawned("SkillSlam") + world->GetPools().CountSpawned("SkillRain"), 0u);
  EXPECT_LT(boss.GetNode().GetPosition().z, z) << "it walks down the road";
}

}  // namespace
