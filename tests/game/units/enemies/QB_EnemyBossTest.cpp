// The boss on a boss level of the whole game, HUD included: its bars, its
// attacks and the win its death brings.
#include "game/units/enemies/QB_EnemyBossSoloController.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/pool/PoolManager.h"
#include "engine/ui/RectTransform.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/level/QB_LevelManager.h"
#include "game/tables/UnitCollection.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/ui/screens/UIGameplay.h"
#include "game/ui/screens/UIMainMenu.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/skills/QB_SkillHandler.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace {

namespace GUI = DUroreduvi::GUI;

// Plays a boss level of the whole game from the main menu on and judges the boss by what it leaves
// behind: the HUD bars, the manager's state, the log, the pools and the rig's animator. SetUp
// brings the game to "Playing", and each test then has Boss() put a boss on the road ahead of the
// crowd. From there the tests run frames and deal damage, and compare the bars as percentages of
// their full width.
class BossTest : public screentest::ScreenFixture {
 protected:
  // The level record is pointed at the first boss row before the menu is entered and play is
  // tapped, so the tap starts a boss level. The steps in between give the menu and then the level
  // time to come up, and the closing assert keeps a test from running on a level that did not
  // start.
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

  // An empty skill keeps the one in row B01. The row is copied before its skill is changed, so the
  // shared unit table is left as it was for the next boss.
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

  // The bar is a mask whose width shrinks, so the percentage is its width over the full one: 45 of
  // 50 gives 90.
  float HealthBar() {
    game::UIGameplay* hud = Screen<game::UIGameplay>(GUI::GUI_UIGameplayHandler);
    return hud->progressMaskHealth->GetSize().x / hud->fullProgressHealthWidth * 100.0f;
  }
};

TEST_F(BossTest, TheHealthBarFollowsTheBossAndItsDeathWinsTheLevelOnce) {
  game::QB_EnemyBossSoloController& boss = Boss();
  Steps(1);
  EXPECT_NEAR(HealthBar(), 100.0f, 1e-3f);
  // The bar drops from 100 to 90, so these 100 points are a tenth of 1000, and the 900 dealt below
  // take exactly the rest.
  boss.TakeDamage(100.0f);
  Steps(1);
  EXPECT_NEAR(HealthBar(), 90.0f, 1e-3f);
  EXPECT_EQ(Manager().CurrentState(), "Playing");
  boss.TakeDamage(900.0f);
  // No frame runs between the blow and these checks, so the win has to be decided and the bar
  // emptied within TakeDamage itself.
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
  // At 1.5 s of a 3 s cycle half the bar is left, 50 percent. The margin of 2 points is worth 0.06
  // s.
  EXPECT_NEAR(countdown, (3.0f - 1.5f) / 3.0f * 100.0f, 2.0f);
}

TEST_F(BossTest, EachAttackPlaysItsSkillsAnimationOnTheBossRigOnceAndTheBossWalksOn) {
  struct Case {
    const char* skill;
    const char* animation;  // what the skill's emission asks the boss to play
    bool squashes;          // the slam stamps the whole body down
  };
  for (const Case c : {Case{"BossSlam", "Attack", true}, Case{"BossRain", "Cast", false}}) {
    SCOPED_TRACE(c.skill);
    game::QB_EnemyBossSoloController& boss = Boss(c.skill);
    auto* handler = dynamic_cast<game::QB_AnimationHandler*>(boss.animatorManager);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->animator, nullptr);
    const engine::Node* body = boss.GetNode().Find("Model");
    ASSERT_NE(body, nullptr);
    int attackFrames = 0;
    int runAfter = 0;
    // Sampled in attack frames only, so the scale in other states does not count. Starting at 1
    // means that a squash shows here but a stretch does not.
    float lowest = 1.0f;
    for (int frame = 0; frame < 200; ++frame) {
      Steps(1);
      const std::string_view state = handler->animator->CurrentState();
      if (state == c.animation) {
        ++attackFrames;
        lowest = std::min(lowest, body->GetLocalScale().y);
      } else if (attackFrames > 0 && state == "Run") {
        ++runAfter;
      }
    }
    EXPECT_GT(attackFrames, 0) << "the attack shows";
    EXPECT_LT(attackFrames, 60) << "once, not for good";
    EXPECT_GT(runAfter, 0) << "and it walks on";
    if (c.squashes) {
      EXPECT_LT(lowest, 0.9f);
    } else {
      EXPECT_FLOAT_EQ(lowest, 1.0f);
    }
    // Off the road before the next one comes.
    Manager().RemoveEnemy(&boss);
    world->GetPools().Despawn(boss.GetNode());
    Steps(1);
  }
}

TEST_F(BossTest, ABossWhoseSkillIsNoKeyOfTheSkillTableWalksButNeverAttacks) {
  game::QB_EnemyBossSoloController& boss = Boss("NoSuchSkill");
  EXPECT_TRUE(log->Contains("Skill config is null"));
  const float z = boss.GetNode().GetPosition().z;
  // Four seconds cover a whole 3 s slam cycle, including the 1.2 s mark at which a slam would
  // land.
  Simulate(4.0f);
  EXPECT_EQ(world->GetPools().CountSpawned("SkillSlam") + world->GetPools().CountSpawned("SkillRain"), 0u);
  EXPECT_LT(boss.GetNode().GetPosition().z, z) << "it walks down the road";
}

}  // namespace
