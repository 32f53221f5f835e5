// The characters of the game as it ships move their limbs: soldiers run and
// shoot, drawn from their rig baked into an animation map, enemies run,
// charge and fall, played from their rig by the engine's animation player.
#include "app/run/GameRun.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/QB_Manager.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/Material.h"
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

// Plays the shipped content headless with the autoplay bot for 2400 steps in one loop. Each step
// notes what the listed crowd units and the enemies in the world are playing, and once, when two
// soldier clips run at the same time, builds a draw list to look at its batches. The expectations
// after the loop judge what was gathered over the whole run, so the order in which the states turn
// up does not matter.
TEST(CharacterAnimationTest, SoldiersRunAndShootAndEnemiesRunChargeAndFallInTheShippedGame) {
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
  // The renderers serve as keys and are never followed, so entries of soldiers that have left the
  // crowd can stay here.
  std::map<const engine::Renderer*, float> times;  // a soldier's map time, one frame ago
  int soldiersThatMoved = 0;
  int soldiersWithoutRig = 0;
  bool crowdDrawn = false;
  engine::DrawListBuilder builder;
  engine::DrawList drawList;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    world.Step();
    game::QB_Manager* manager = game::QB_Manager::Instance(world);
    if (manager == nullptr) continue;
    std::set<std::string> playedNow;
    const engine::Texture* soldierMap = nullptr;
    for (game::QB_CharacterController* unit : manager->listCharacters) {
      auto* soldier = dynamic_cast<game::QB_SoldierController*>(unit);
      auto* baked = soldier != nullptr ? dynamic_cast<game::QB_MeshAnimationHandler*>(soldier->animatorManager) : nullptr;
      // A listed unit that is no soldier ends up here as well, since the failed cast leaves baked
      // null. The null checks come first because the later ones read through those pointers, and
      // exactly one renderer is asked for because front() below stands for the whole body.
      if (baked == nullptr || baked->mapAnimator == nullptr || baked->mapAnimator->currentAnimPlaying == nullptr ||
          baked->m_renderer.size() != 1) {
        ++soldiersWithoutRig;
        continue;
      }
      soldierStates.emplace(baked->mapAnimator->currentAnimPlaying->AnimName);
      playedNow.emplace(baked->mapAnimator->currentAnimPlaying->AnimName);
      soldierMap = baked->m_renderer.front()->GetSharedMaterial()->GetTexture(engine::ShaderProperty::AnimMap);
      const engine::Renderer* body = baked->m_renderer.front();
      const float now = body->PropertyBlock().GetFloat(engine::ShaderProperty::AnimTime);
      const auto last = times.find(body);
      // Counts changes, not soldiers: one body whose time reads 0.1, 0.2, 0.2, 0.3 over four steps
      // adds two. The first sight of a body just stores its time.
      if (last != times.end() && last->second != now) ++soldiersThatMoved;
      times[body] = now;
    }
    // A crowd playing different clips still draws its bodies in one call.
    if (!crowdDrawn && playedNow.size() >= 2 && manager->listCharacters.size() >= 5) {
      // Set before the checks, so the draw list is built for one frame of the run and a failure is
      // reported for that frame alone.
      crowdDrawn = true;
      builder.BuildScene(world, {1080, 1920}, drawList);
      int soldierBatches = 0;
      for (const engine::MeshBatch& batch : drawList.opaqueBatches) {
        // The null test keeps batches without a map out even when soldierMap is null too, as two
        // null maps would compare equal.
        if (batch.animationMap == nullptr || batch.animationMap != soldierMap) continue;
        ++soldierBatches;
        EXPECT_GE(batch.instanceCount, 2u);
      }
      // At least two clips are playing here, so a batch per clip would give 2 or more.
      EXPECT_EQ(soldierBatches, 1) << "frame " << frame;
    }
    // Enemies leave the list as they die: every enemy on the road is looked at.
    for (game::QB_EnemyController* enemy : world.FindObjectsOfType<game::QB_EnemyController>()) {
      // An enemy without a handler is passed over, not held against the run as it is for the
      // crowd's units.
      if (enemy->animatorManager == nullptr) continue;
      const std::string_view playing = enemy->animatorManager->PlayingAnimation();
      if (!playing.empty()) enemyStates.emplace(playing);
    }
  }
  EXPECT_EQ(soldiersWithoutRig, 0);
  EXPECT_TRUE(crowdDrawn) << "the crowd never played two clips at once";
  EXPECT_GT(soldiersThatMoved, 100);
  EXPECT_TRUE(soldierStates.count("Run")) << "soldiers run";
  EXPECT_TRUE(soldierStates.count("Shoot")) << "soldiers shoot";
  EXPECT_TRUE(enemyStates.count("Run")) << "enemies run";
  EXPECT_TRUE(enemyStates.count("Attack")) << "enemies charge the crowd";
  EXPECT_TRUE(enemyStates.count("Dead")) << "enemies fall";
}

}  // namespace
