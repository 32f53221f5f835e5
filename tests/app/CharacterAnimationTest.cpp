// The characters of the game as it ships move their limbs: soldiers run and
// shoot, enemies run, charge and fall, all played from the rigs in
// content/animations by the engine's animation player.
#include "app/run/GameRun.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "game/core/QB_Manager.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/units/QB_EnemyController.h"
#include "game/units/QB_SoldierController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

engine::Animator* AnimatorOf(game::QB_AnimationHandlerBase* handler) {
  auto* played = dynamic_cast<game::QB_AnimationHandler*>(handler);
  return played != nullptr ? played->animator : nullptr;
}

TEST(CharacterAnimationTest, SoldiersRunAndShootAndEnemiesRunChargeAndFallInTheShippedGame) {
  // Declared before the game: the listeners put on its animators write here.
  std::set<std::string> finished;
  std::set<const engine::Animator*> watched;
  app::ShippedGameOptions options;
  const char* dir = std::getenv("MF_CONTENT_DIR");
  options.contentRoot = dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path("content");
  options.log.console = false;
  options.memoryStore = true;
  options.run.headless = true;
  options.run.autoplay = true;
  app::ShippedGame game(options);
  engine::World& world = game.GetWorld();
  world.GetInput().SetScreenSize(1080, 1920);

  std::set<std::string> soldierStates;
  std::set<std::string> enemyStates;
  std::map<const engine::Node*, engine::Quaternion> legs;  // a soldier's left leg, one frame ago
  int legsThatMoved = 0;
  int soldiersWithoutRig = 0;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    world.Step();
    game::QB_Manager* manager = game::QB_Manager::Instance(world);
    if (manager == nullptr) continue;
    for (game::QB_CharacterController* unit : manager->listCharacters) {
      auto* soldier = dynamic_cast<game::QB_SoldierController*>(unit);
      const engine::Animator* animator = soldier != nullptr ? AnimatorOf(soldier->animatorManager) : nullptr;
      if (animator == nullptr || animator->GetController() == nullptr) {
        ++soldiersWithoutRig;
        continue;
      }
      soldierStates.emplace(animator->CurrentState());
      const engine::Node* leg = soldier->GetNode().Find("Model/LegL");
      ASSERT_NE(leg, nullptr);
      const auto last = legs.find(leg);
      if (last != legs.end() && engine::Angle(last->second, leg->GetLocalRotation()) > 1.0f) ++legsThatMoved;
      legs[leg] = leg->GetLocalRotation();
    }
    for (game::QB_CharacterController* unit : manager->listEnemy) {
      auto* enemy = dynamic_cast<game::QB_EnemyController*>(unit);
      engine::Animator* animator = enemy != nullptr ? AnimatorOf(enemy->animatorManager) : nullptr;
      if (animator == nullptr) continue;
      enemyStates.emplace(animator->CurrentState());
      // Enemies leave the list as they die; their fall is heard when it ends.
      if (watched.insert(animator).second) {
        animator->AddCompleteListener([&finished](std::string_view state) { finished.emplace(state); });
      }
    }
  }
  EXPECT_EQ(soldiersWithoutRig, 0);
  EXPECT_GT(legsThatMoved, 100);
  EXPECT_TRUE(soldierStates.count("Run")) << "soldiers run";
  EXPECT_TRUE(soldierStates.count("Shoot")) << "soldiers shoot";
  EXPECT_TRUE(enemyStates.count("Run")) << "enemies run";
  EXPECT_TRUE(enemyStates.count("Attack")) << "enemies charge the crowd";
  EXPECT_TRUE(finished.count("Dead")) << "enemies fall";
}

}  // namespace
