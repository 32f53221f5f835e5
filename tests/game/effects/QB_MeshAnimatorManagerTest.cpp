/*
 * Builds small baked characters in a test world and checks how a manager spreads an animation
 * name, a tint and a skin's data over its body, gun and helmet players. Character() creates the
 * three child players, hands them to the manager and only then calls Init(). A test then drives
 * the manager, directly or through a handler, and reads the outcome back from the players and
 * renderers. The fixture's two materials are shared by all characters of one test, so a change
 * that leaks from one character would show on another.
 */
#include "game/effects/QB_MeshAnimatorManager.h"

#include "engine/core/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/effects/QB_MeshAnimationHandler.h"
#include "game/tables/SkinConfig.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vector4;

// The two frames are empty meshes: the tests tell animations apart by name and never look at the
// geometry.
engine::BakedMeshAnimation Baked(const std::string& name) {
  engine::BakedMeshAnimation animation;
  animation.name = name;
  animation.frames = std::make_shared<std::vector<engine::Mesh>>(2);
  return animation;
}

// A baked character: a body that runs, shoots and dies, a gun that only runs
// and shoots, and a helmet that only dies.
class MeshAnimatorTest : public testsupport::WorldFixture {
 protected:
  MeshAnimatorTest() : skin("Soldier_Skin"), gunMetal("Gun") {}

  game::QB_MeshAnimatorManager& Character() {
    engine::Node& root = world->CreateNode("Baked");
    auto& manager = root.AddComponent<game::QB_MeshAnimatorManager>();
    manager.skinBody = &Player(root, "Body", &skin, {"Run", "RunShoot", "Dead"});
    manager.skinGun = &Player(root, "Gun", &gunMetal, {"Run", "RunShoot"});
    manager.skinHelmet = &Player(root, "Helmet", &gunMetal, {"Dead"});
    manager.Init();
    return manager;
  }

  // Puts the renderer and the player on the same child node, which is why a test can reach the
  // renderer through the player's node. The order of the names sets the animation index: in the
  // body's list "Run" is 0, "RunShoot" is 1 and "Dead" is 2.
  engine::MeshAnimationPlayer& Player(engine::Node& root, const char* name, engine::Material* material,
                                       const std::vector<std::string>& names) {
    engine::Node& node = world->CreateNode(name, &root);
    node.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box, material);
    auto& player = node.AddComponent<engine::MeshAnimationPlayer>();
    std::vector<engine::BakedMeshAnimation> list;
    for (const std::string& n : names) list.push_back(Baked(n));
    player.SetAnimations(std::move(list));
    return player;
  }

  engine::Material skin;
  engine::Material gunMetal;
};

TEST_F(MeshAnimatorTest, DeadLeavesTheGunOnItsLastRunningAnimation) {
  game::QB_MeshAnimatorManager& manager = Character();
  engine::Node& root = manager.GetNode();
  auto& handler = root.AddComponent<game::QB_MeshAnimationHandler>();
  handler.meshAnimator = &manager;

  handler.PlayAnimation("RunShoot");
  EXPECT_EQ(manager.skinBody->CurrentAnimationName(), "RunShoot");
  EXPECT_EQ(manager.skinGun->CurrentAnimationName(), "RunShoot");
  handler.PlayAnimation("Dead");
  EXPECT_EQ(manager.currentAnimName, "Dead");
  EXPECT_EQ(manager.skinBody->CurrentAnimationName(), "Dead");
  EXPECT_EQ(manager.skinGun->CurrentAnimationName(), "RunShoot") << "the gun follows running names only";
  EXPECT_EQ(manager.skinHelmet->CurrentAnimationName(), "Dead");
  // Index 2 is the place of "Dead" in the body's own list; the helmet holds the same name at index
  // 0.
  EXPECT_EQ(manager.skinBody->GetDefaultAnimation(), 2) << "the played animation becomes the default";
}

TEST_F(MeshAnimatorTest, ANameAPlayerDoesNotHaveChangesNothingOnItAndRaisesNoError) {
  game::QB_MeshAnimatorManager& manager = Character();
  manager.ChangeAnim("Run");
  // Moves the body along first, so that a restart of "Run" by the unknown name could show up as a
  // changed frame.
  manager.skinBody->Advance(0.05f);
  const int frame = manager.skinBody->CurrentFrame();
  manager.ChangeAnim("Fly");
  EXPECT_EQ(manager.skinBody->CurrentAnimationName(), "Run");
  EXPECT_EQ(manager.skinBody->CurrentFrame(), frame);
  EXPECT_EQ(manager.skinGun->CurrentAnimationName(), "Run");
  EXPECT_EQ(manager.skinHelmet->CurrentAnimationName(), "Dead") << "its only animation, untouched";
  // A missing name has to stay silent, because it is a normal case: gun and helmet carry fewer
  // animations than the body.
  EXPECT_FALSE(log.Contains(engine::Severity::Error, ""));
  EXPECT_FALSE(log.Contains(engine::Severity::Warning, ""));

  // A character without gun or helmet plays its body alone.
  manager.skinGun = nullptr;
  manager.skinHelmet = nullptr;
  manager.ChangeAnim("Dead");
  EXPECT_EQ(manager.skinBody->CurrentAnimationName(), "Dead");
}

TEST_F(MeshAnimatorTest, TintingOneCharacterLeavesAnotherOnTheSameMaterialAlone) {
  game::QB_MeshAnimatorManager& first = Character();
  game::QB_MeshAnimatorManager& second = Character();
  const Vector4 green{0.0f, 1.0f, 0.0f, 1.0f};
  // The tint goes into the renderer's property block and not into the material. Both bodies draw
  // with the same material, so a colour written there would reach the second character too.
  first.ChangeColor(green, true);
  auto* firstBody = first.skinBody->GetNode().GetComponent<engine::MeshRenderer>();
  auto* secondBody = second.skinBody->GetNode().GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(firstBody->PropertyBlock().GetColor("_AnimColor"), green);
  EXPECT_EQ(first.mainColor, green);
  EXPECT_FALSE(secondBody->PropertyBlock().HasColor("_AnimColor"));
  EXPECT_EQ(skin.GetColor("_AnimColor"), Vector4(1.0f)) << "the shared material is never changed";
  EXPECT_EQ(firstBody->GetSharedMaterial(), &skin);
}

TEST_F(MeshAnimatorTest, ASkinGivesAPlayerItsFrameRateAndAnimationsInItsOrder) {
  game::QB_MeshAnimatorManager& manager = Character();
  manager.bakedAnimations = {Baked("Dead"), Baked("Run"), Baked("Victory")};
  engine::Mesh base;
  manager.bakedBaseMesh = &base;
  game::SkinConfig skinRow;
  skinRow.FPS = 24;
  // The row decides order and content: the baked list is Dead, Run, Victory, and the result is
  // Run, Dead. "Missing" has no baked match and is dropped, while "Victory" is not asked for and
  // stays out.
  skinRow.animations = {"Run", "Dead", "Missing"};
  manager.CopyDataToMeshAnimator(*manager.skinBody, skinRow);
  const auto& list = manager.skinBody->GetAnimations();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Run");
  EXPECT_EQ(list[1].name, "Dead");
  EXPECT_FLOAT_EQ(manager.skinBody->FPS, 24.0f);
  EXPECT_EQ(manager.skinBody->baseMesh, &base);
  EXPECT_EQ(manager.skinBody->CurrentAnimationName(), "Run") << "restarted on its first";

  // Changing the body skin replays the current animation; Clear goes back to skin 0 and hides the extras.
  manager.ChangeAnim("Dead");
  // Puts the body back on "Run" behind the manager's back. The manager still remembers "Dead", so
  // seeing "Dead" again proves that ChangeBodySkin replayed the remembered name.
  manager.skinBody->Play(0);
  manager.ChangeBodySkin(3);
  EXPECT_EQ(manager.skinBody->CurrentAnimationName(), "Dead");
  manager.Clear();
  EXPECT_EQ(manager.currentBodySkin, 0);
  EXPECT_FALSE(manager.skinGun->GetNode().IsActiveSelf());
  EXPECT_FALSE(manager.skinHelmet->GetNode().IsActiveSelf());
}

}  // namespace
