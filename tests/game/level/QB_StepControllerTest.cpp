/*
 * Builds a small level, asks it for a staircase of bonus steps and checks what each step shows:
 * its multiplier label, its narrowing width, the column below it and its metallic flash. The steps
 * are reached through the level's allStep list, where the index decides multiplier, width and
 * column height. The flash test advances the world frame by frame.
 */
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/level/QB_StepController.h"
#include "tests/game/level/LevelSceneFixture.h"

#include <gtest/gtest.h>

namespace {

using leveltest::Row;

class QB_StepControllerTest : public leveltest::LevelSceneFixture {};

TEST_F(QB_StepControllerTest, StepsReadTheirMultiplierWithOneDecimal) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {10, "End"}}});
  level.CreateStep(40);
  ASSERT_EQ(level.allStep.size(), 40u);
  const char* labels[] = {"x1.0", "x1.2", "x1.4"};
  for (int i = 0; i < 3; ++i) {
    auto* step = level.allStep[static_cast<size_t>(i)]->GetComponent<game::QB_StepController>();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->txtMultiPointValue->text, labels[i]);
    EXPECT_NEAR(step->GetMultiPoint(), 1.0f + 0.2f * static_cast<float>(i), 1e-5f);
  }
  // Narrower up to step 35, then the width holds.
  EXPECT_NEAR(level.allStep[10]->GetLocalScale().x, 1.0f - 0.18f, 1e-5f);
  // The width shrinks by 0.018 a step: step 10 gives 1 - 0.18 = 0.82, and step 35 gives 1 - 0.63 =
  // 0.37, which step 39 must still have.
  EXPECT_NEAR(level.allStep[35]->GetLocalScale().x, 0.37f, 1e-5f);
  EXPECT_NEAR(level.allStep[39]->GetLocalScale().x, 0.37f, 1e-5f);
}

TEST_F(QB_StepControllerTest, TheColumnReachesDownToTheGround) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {10, "End"}}});
  level.CreateStep(5);
  for (size_t i = 0; i < level.allStep.size(); ++i) {
    auto* step = level.allStep[i]->GetComponent<game::QB_StepController>();
    const float h = static_cast<float>(i);
    EXPECT_NEAR(step->cube->GetLocalScale().y, h, 1e-5f);
    // For step 4 the centre is at -2.5, so a cube 4 high that is centred on its origin spans -0.5
    // down to -4.5: the top stays put and only the bottom moves.
    EXPECT_NEAR(step->cube->GetLocalPosition().y, -0.5f * h - 0.5f, 1e-5f);
  }
}

TEST_F(QB_StepControllerTest, AFlashRunsMetallicUpAndBackOncePerTime) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {10, "End"}}});
  level.CreateStep(1);
  auto* step = level.allStep[0]->GetComponent<game::QB_StepController>();
  auto* renderer = level.allStep[0]->GetComponent<engine::MeshRenderer>();
  // The fallback of -1 keeps a property that was never set apart from one that has returned to 0.
  auto metallic = [renderer] { return renderer->PropertyBlock().GetFloat(engine::PropertyToId("_Metallic"), -1.0f); };
  step->PlayAnim(2);
  Steps(9);  // 0.15 s: up
  EXPECT_NEAR(metallic(), 1.0f, 1e-3f);
  Steps(9);  // and back
  EXPECT_NEAR(metallic(), 0.0f, 1e-3f);
  Steps(9);  // the second time
  EXPECT_NEAR(metallic(), 1.0f, 1e-3f);
  // Two flashes last 36 frames and 57 have now run, so the value must be at rest; an endless flash
  // would be three frames into another rise.
  Steps(30);
  EXPECT_NEAR(metallic(), 0.0f, 1e-3f);
}

}  // namespace
