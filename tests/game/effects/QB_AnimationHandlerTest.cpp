/*
 * Tests the characters' animation handlers on real unit prefabs: tinting, changing clips by name,
 * and the kick of a soldier's gun. A handler passes each request to the map players of its parts,
 * and the results are read from the current clip and from the overrides in each renderer's
 * property block. World steps move the animation on, while the shooting tests also call the
 * soldier's OnUpdate by hand, because a volley shows only in the change of the gun's timer across
 * that call. The last fixture uses the game scene to check the gun's position during the kick.
 */
#include "game/effects/QB_AnimationHandler.h"
#include "game/effects/AnimationInstancingController.h"
#include "game/effects/QB_MeshAnimationHandler.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperty.h"
#include "game/content/UnitPrefabs.h"
#include "game/core/QB_Manager.h"
#include "game/units/GunBase.h"
#include "game/units/QB_EnemyController.h"
#include "game/units/QB_SoldierController.h"
#include "tests/game/level/LevelSceneFixture.h"
#include "tests/game/units/CombatFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Vector4;

class AnimationHandlerTest : public combattest::CombatFixture {
 protected:
  // Make looks prefabs up by name and dereferences the result, so they have to be registered
  // before the first test body runs.
  AnimationHandlerTest() { game::RegisterUnitPrefabs(*world); }

  engine::Node& Make(std::string_view prefab) {
    return world->Instantiate(*world->GetPrefabs().Find(prefab), engine::kZero, engine::kIdentityRotation);
  }
  // Dereferences the component without a check, so pass only nodes that carry a handler.
  static game::QB_AnimationHandlerBase& HandlerOf(engine::Node& node) {
    return *node.GetComponent<game::QB_AnimationHandlerBase>();
  }
};

TEST_F(AnimationHandlerTest, TintingOneCharacterLeavesAnotherOfTheSameMaterialAlone) {
  engine::Node& first = Make("EnemySoldier");
  engine::Node& second = Make("EnemySoldier");
  game::QB_AnimationHandlerBase& a = HandlerOf(first);
  game::QB_AnimationHandlerBase& b = HandlerOf(second);
  ASSERT_FALSE(a.m_renderer.empty());
  // The test means something only if both enemies really share one material; otherwise the second
  // would keep its colour in any case.
  ASSERT_EQ(a.m_renderer.front()->GetSharedMaterial(), b.m_renderer.front()->GetSharedMaterial());
  engine::Material* shared = a.m_renderer.front()->GetSharedMaterial();
  const Vector4 materialColor = shared->GetColor("_BaseColor");
  const Vector4 materialAnimColor = shared->GetColor("_AnimColor");

  const Vector4 green{0.0f, 1.0f, 0.0f, 1.0f};
  a.ChangeColor(green);
  for (engine::Renderer* part : a.m_renderer) {
    EXPECT_EQ(part->PropertyBlock().GetColor("_AnimColor"), green);
    EXPECT_EQ(part->PropertyBlock().GetColor("_BaseColor"), green);
  }
  // The second enemy keeps the running colour that enemies get, and the material keeps its own, so
  // the tint lives in the first enemy's overrides alone.
  for (engine::Renderer* part : b.m_renderer) {
    EXPECT_EQ(part->PropertyBlock().GetColor("_BaseColor"), game::QB_EnemyController::kRunningColor);
  }
  EXPECT_EQ(shared->GetColor("_BaseColor"), materialColor);
  EXPECT_EQ(shared->GetColor("_AnimColor"), materialAnimColor);
  EXPECT_EQ(a.m_renderer.front()->GetSharedMaterial(), shared) << "still the shared material: still one batch";
}

// The enemy soldier is drawn from its rig baked into maps: its body, and its
// helmet in a colour of its own, which plays along.
TEST_F(AnimationHandlerTest, AnUnknownAnimationNameChangesNothingAndRaisesNoError) {
  engine::Node& node = Make("EnemySoldier");
  auto* handler = dynamic_cast<game::QB_MeshAnimationHandler*>(&HandlerOf(node));
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->mapAnimator, nullptr);
  ASSERT_NE(handler->mapHelmet, nullptr);
  // Reads the time that the first part is drawn with, which shows movement within a clip that the
  // clip's name cannot show.
  auto time = [&] { return handler->m_renderer.front()->PropertyBlock().GetFloat(engine::ShaderProperty::AnimTime); };
  Steps(10);
  ASSERT_EQ(handler->PlayingAnimation(), "Run");
  const float before = time();
  handler->PlayAnimation("Fly");
  handler->PlayAnimation("");
  Steps(1);
  EXPECT_EQ(handler->PlayingAnimation(), "Run");
  EXPECT_EQ(handler->mapHelmet->currentAnimPlaying->AnimName, "Run");
  // The time must go on from where it was: an unknown name may neither restart the run nor freeze
  // it.
  EXPECT_GT(time(), before) << "still running on";
  EXPECT_FALSE(log.Contains(engine::Severity::Error, ""));
  EXPECT_EQ(handler->mapHelmet->charMesh->PropertyBlock().GetColor("_AnimColor"),
            Vector4(0.18f, 0.05f, 0.05f, 1.0f))
      << "the helmet keeps its own colour under the enemy's tint";

  // And a known one plays, on both parts, and holds its end.
  handler->PlayAnimation("Dead");
  // Long enough for the death clip to reach its end and stop. The five steps that follow must then
  // leave the time exactly where it is.
  Steps(30);
  EXPECT_EQ(handler->PlayingAnimation(), "Dead");
  EXPECT_EQ(handler->mapHelmet->currentAnimPlaying->AnimName, "Dead");
  EXPECT_TRUE(handler->mapAnimator->isStop);
  const float held = time();
  Steps(5);
  EXPECT_EQ(time(), held);

  // A jump lands into the run by itself.
  handler->PlayAnimation("Jump");
  Steps(60);
  EXPECT_EQ(handler->PlayingAnimation(), "Run");
}

// The soldier is drawn from its baked map: what it plays is the map player's
// clip, and how far it is, the time in its renderer's own overrides.
TEST_F(AnimationHandlerTest, ASoldierRunsByItselfAndShootsEachTimeItsGunFires) {
  engine::Node& node = Make(game::kSoldierPrefab);
  auto& soldier = *node.GetComponent<game::QB_SoldierController>();
  // The cast gives access to mapAnimator, which is needed to see the current clip; a soldier with
  // another kind of handler fails at the assertion below.
  auto* handler = dynamic_cast<game::QB_MeshAnimationHandler*>(soldier.animatorManager);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->mapAnimator, nullptr);
  ASSERT_EQ(handler->m_renderer.size(), 1u);
  const engine::Renderer& body = *handler->m_renderer.front();
  auto playing = [&] { return std::string(handler->mapAnimator->currentAnimPlaying->AnimName); };
  auto time = [&] { return body.PropertyBlock().GetFloat(engine::ShaderProperty::AnimTime); };
  Steps(1);
  EXPECT_EQ(playing(), "Run");
  // Only a difference is checked below, not an increase, because a looping clip's time may wrap
  // back towards zero.
  const float stride = time();
  Steps(8);
  EXPECT_NE(time(), stride) << "the legs swing";

  // Armed, it kicks back when a volley leaves, and only then; the kick hands
  // back to the run by itself.
  soldier.TakeGun("G03", false);
  int volleys = 0;
  int shots = 0;
  int runsAgain = 0;
  std::string last = playing();
  for (int frame = 0; frame < 150; ++frame) {
    // The timer falls while the gun waits and is raised again when a volley leaves, so a rise
    // across OnUpdate is the sign of a shot.
    const float wait = soldier.gun->currentTimeToNextAttack;
    soldier.OnUpdate(world->GetTime().FixedStep());
    const bool volley = soldier.gun->currentTimeToNextAttack > wait;
    volleys += volley;
    // Comes after OnUpdate, so that a kick started by this frame's volley is seen in the same
    // frame and can be matched with it.
    world->Step();
    const std::string now = playing();
    // Counts only the change into Shoot. A volley that leaves while the kick is still playing
    // raises volleys but not shots, which is why fewer shots are demanded below.
    if (now == "Shoot" && last != "Shoot") {
      ++shots;
      EXPECT_TRUE(volley) << "frame " << frame;
    }
    if (now == "Run" && last == "Shoot") ++runsAgain;
    last = now;
  }
  EXPECT_GE(volleys, 3);
  EXPECT_GE(shots, 2);
  EXPECT_GE(runsAgain, 2);
}

}  // namespace

namespace {

// The soldier of the game scene, with the gun it starts with.
class SoldierRecoilTest : public leveltest::LevelSceneFixture {
 protected:
  SoldierRecoilTest() { Build({.cells = {{0, "Start"}, {20, "End"}}}); }
};

// Follows the hand that holds the gun through one kick, from rest to the peak and back, and checks
// that the point where bullets start does not move with it.
TEST_F(SoldierRecoilTest, EveryShotKicksTheGunBackForAMomentAndTheBulletsStillLeaveFromTheMuzzle) {
  auto* soldier = dynamic_cast<game::QB_SoldierController*>(scene.manager.CreateCharacter({0.0f, 0.0f, 0.0f}, true));
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(dynamic_cast<game::QB_MeshAnimationHandler*>(soldier->animatorManager), nullptr) << "a baked soldier";
  soldier->TakeGun(scene.manager.currentGunID, false);
  ASSERT_NE(soldier->gun, nullptr);
  engine::Node* hand = soldier->GetNode().Find("Model/Hand");
  ASSERT_NE(hand, nullptr);
  // Both positions are taken before the first update, while nothing has kicked yet, and serve as
  // the reference for everything below.
  const glm::vec3 rest = hand->GetLocalPosition();
  const glm::vec3 muzzle = soldier->gunShootAnchor->GetLocalPosition();
  const float dt = world->GetTime().FixedStep();

  // Until the first volley the gun holds still.
  bool fired = false;
  // The frame limit keeps a gun that never fires from hanging the test; the assertion after the
  // loop reports it instead.
  for (int frame = 0; frame < 240 && !fired; ++frame) {
    const float wait = soldier->gun->currentTimeToNextAttack;
    soldier->OnUpdate(dt);
    fired = soldier->gun->currentTimeToNextAttack > wait;
    if (!fired) {
      EXPECT_EQ(hand->GetLocalPosition(), rest) << frame;
    }
    // Also runs in the frame that fired, so the kick is already one step old when the next loop
    // takes its first sample.
    Steps(1);
  }
  ASSERT_TRUE(fired);
  // Back and up, most at its peak, then home: the kick is over in 0.18 s.
  float deepest = 0.0f;
  for (int frame = 0; frame < 10; ++frame) {
    const glm::vec3 kick = hand->GetLocalPosition() - rest;
    EXPECT_LE(kick.z, 0.0f);
    EXPECT_GE(kick.y, 0.0f);
    // The kick goes towards negative z, so the smallest value is the deepest point.
    deepest = std::min(deepest, kick.z);
    Steps(1);
  }
  // Samples are taken once per step and may just miss the peak, hence the tolerance of 0.02.
  EXPECT_NEAR(deepest, game::QB_MeshAnimationHandler::kRecoilKick.z, 0.02f);
  Steps(2);
  // Thirteen steps after the volley the hand must be back exactly at rest, with no small offset
  // left to add up from shot to shot.
  EXPECT_EQ(hand->GetLocalPosition(), rest);
  EXPECT_EQ(soldier->gunShootAnchor->GetLocalPosition(), muzzle) << "bullets leave from where they always did";
  // The anchor must not hang under the hand, or each kick would carry the bullets' starting point
  // along with the gun.
  EXPECT_NE(soldier->gunShootAnchor->GetParent(), hand);
}

}  // namespace
