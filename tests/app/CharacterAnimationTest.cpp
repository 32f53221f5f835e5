// The characters of the game as it ships move their limbs: soldiers run and
// shoot, drawn from their rig baked into an animation map, enemies run,
// charge and fall, played from their rig by the engine's animation player.
#include "app/run/GameRun.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/QB_Manager.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperty.h"
#include "game/effects/AnimationInstancingController.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/effects/QB_MeshAnimationHandler.h"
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
  std::map<const engine::Renderer*, float> times;  // a soldier's map time, one frame ago
  int soldiersThatMoved = 0;
  int soldiersWithoutRig = 0;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    world.Step();
    game::QB_Manager* manager = game::QB_Manager::Instance(world);
    if (manager == nullptr) continue;
    for (game::QB_CharacterController* unit : manager->listCharacters) {
      auto* soldier = dynamic_cast<game::QB_SoldierController*>(unit);
      auto* baked = soldier != nullptr ? dynamic_cast<game::QB_MeshAnimationHandler*>(soldier->animatorManager) : nullptr;
      if (baked == nullptr || baked->mapAnimator == nullptr || baked->mapAnimator->currentAnimPlaying == nullptr ||
          baked->m_renderer.size() != 1) {
        ++soldiersWithoutRig;
        continue;
      }
      soldierStates.emplace(baked->mapAnimator->currentAnimPlaying->AnimName);
      const engine::Renderer* body = baked->m_renderer.front();
      const float now = body->PropertyBlock().GetFloat(engine::ShaderProperty::AnimTime);
      const auto last = times.find(body);
      if (last != times.end() && last->second != now) ++soldiersThatMoved;
      times[body] = now;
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
  EXPECT_GT(soldiersThatMoved, 100);
  EXPECT_TRUE(soldierStates.count("Run")) << "soldiers run";
  EXPECT_TRUE(soldierStates.count("Shoot")) << "soldiers shoot";
  EXPECT_TRUE(enemyStates.count("Run")) << "enemies run";
  EXPECT_TRUE(enemyStates.count("Attack")) << "enemies charge the crowd";
  EXPECT_TRUE(finished.count("Dead")) << "enemies fall";
}

}  // namespace
