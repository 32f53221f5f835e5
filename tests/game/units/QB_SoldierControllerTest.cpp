/*
 * Drives soldiers through their trigger, collision, update, gun, colour and death code and checks
 * what is left of them. Most tests take a soldier from NewSoldier, call a callback directly with a
 * collider from ColliderOf, then read hit points, the manager's listCharacters and the pools. A
 * dead soldier goes back to its pool while the test still holds a reference, so the tests rely on
 * pooled nodes staying allocated. Only the crowd test near the end leaves its contacts to the
 * physics, by walking an enemy through standing soldiers.
 */
#include "game/units/QB_SoldierController.h"

#include "engine/animation/Animator.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperty.h"
#include "game/effects/AnimationInstancingController.h"
#include "game/effects/SelfReturnToPool.h"
#include "game/units/GunBase.h"
#include "game/units/QB_EnemyController.h"
#include "tests/game/units/UnitsFixture.h"

#include <gtest/gtest.h>

namespace unitstest {
namespace {

using engine::Vector3;

class QB_SoldierControllerTest : public UnitsFixture {
 protected:
  // An enemy soldier that survives one contact, so its hit points show the damage.
  game::QB_EnemyController& ToughEnemy(Vector3 at, const std::string& tag = "Enemy", float hp = 250.0f) {
    // Tag and component are independent here: with the tag "Wall" the node still carries an enemy,
    // which shows that a callback chooses by tag.
    engine::Node& node = Marker(tag, at);
    auto& enemy = node.AddComponent<game::QB_EnemyController>();
    enemy.hp = hp;
    return enemy;
  }

  // Reads the pool's own record instead of the soldier's state, so it can still be asked after the
  // soldier has died.
  bool InPool(const game::QB_SoldierController& soldier) const {
    return !world->GetPools().IsSpawned(soldier.GetNode());
  }
};

TEST_F(QB_SoldierControllerTest, TouchingAnEnemyTradesTheSoldierForOneHundredDamage) {
  game::QB_SoldierController& soldier = NewSoldier();
  game::QB_EnemyController& enemy = ToughEnemy({0.0f, 0.0f, 5.0f});
  soldier.OnTriggerEnter(ColliderOf(enemy.GetNode()));
  EXPECT_FLOAT_EQ(enemy.hp, 150.0f);
  EXPECT_TRUE(soldier.IsDead());
  // This was the only soldier, so its death must leave the list empty.
  EXPECT_TRUE(manager->listCharacters.empty());
  EXPECT_TRUE(InPool(soldier));
  EXPECT_EQ(SpawnedIn("EffectHit"), 1u);
}

TEST_F(QB_SoldierControllerTest, SecondEnemyInTheSameFrameFindsTheSoldierDead) {
  game::QB_SoldierController& soldier = NewSoldier();
  NewSoldier();  // keeps the level from ending
  game::QB_EnemyController& first = ToughEnemy({0.0f, 0.0f, 5.0f});
  game::QB_EnemyController& second = ToughEnemy({1.0f, 0.0f, 5.0f});
  soldier.OnTriggerEnter(ColliderOf(first.GetNode()));
  // The first contact has already killed the soldier, and no step runs in between. A repeated hit
  // would show as 150 on the second enemy or as a second spark.
  soldier.OnTriggerEnter(ColliderOf(second.GetNode()));
  EXPECT_FLOAT_EQ(first.hp, 150.0f);
  EXPECT_FLOAT_EQ(second.hp, 250.0f);
  EXPECT_EQ(SpawnedIn("EffectHit"), 1u);
}

TEST_F(QB_SoldierControllerTest, EnemyTaggedObjectWithoutAnEnemyStillKillsTheSoldier) {
  game::QB_SoldierController& soldier = NewSoldier();
  // The marker has the tag but no QB_EnemyController, so there is nobody to damage and the soldier
  // must die all the same.
  soldier.OnTriggerEnter(ColliderOf(Marker("Enemy")));
  EXPECT_TRUE(soldier.IsDead());
  EXPECT_TRUE(InPool(soldier));
}

TEST_F(QB_SoldierControllerTest, KillZonesCorrectionMarkersAndOtherTags) {
  struct Case {
    const char* tag;
    bool dies;
    bool snapsToAnchor;
  };
  for (const Case& c : {Case{"AutoDestroy", true, false}, Case{"AutoCorrect", false, true},
                        Case{"Untagged", false, false}, Case{"Finish", false, false}}) {
    game::QB_SoldierController& soldier = NewSoldier({3.0f, 0.0f, 1.0f});
    NewSoldier();
    // The anchor differs from the soldier's start at (3, 0, 1), and the marker stands at z 30, so
    // staying, snapping to the anchor and snapping to the marker give three different positions.
    runner->CenterOfFormation()->SetPosition({-1.0f, 0.0f, 2.0f});
    soldier.OnTriggerEnter(ColliderOf(Marker(c.tag, {0.0f, 0.0f, 30.0f})));
    EXPECT_EQ(soldier.IsDead(), c.dies) << c.tag;
    EXPECT_EQ(InPool(soldier), c.dies) << c.tag;
    if (!c.dies) {
      const Vector3 expected = c.snapsToAnchor ? Vector3(-1.0f, 0.0f, 2.0f) : Vector3(3.0f, 0.0f, 1.0f);
      EXPECT_LT(engine::Distance(soldier.GetNode().GetPosition(), expected), 1e-4f) << c.tag;
    }
    // Empties the crowd before the next case. The loop walks a copy because a death removes the
    // unit from listCharacters, which would invalidate iterators into the list itself.
    for (auto* unit : std::vector<game::QB_CharacterController*>(manager->listCharacters)) unit->TakeDamage(100.0f);
  }
}

TEST_F(QB_SoldierControllerTest, DeadSoldierIgnoresEveryTrigger) {
  game::QB_SoldierController& soldier = NewSoldier();
  NewSoldier();
  // Hit points are set by hand and CheckDead is not called, so the soldier is dead but has not
  // gone through its death. The trigger callback itself has to notice.
  soldier.hp = 0.0f;
  game::QB_EnemyController& enemy = ToughEnemy({0.0f, 0.0f, 5.0f});
  soldier.OnTriggerEnter(ColliderOf(enemy.GetNode()));
  engine::Node& neutral = Marker("Neutral");
  soldier.OnTriggerEnter(ColliderOf(neutral));
  EXPECT_FLOAT_EQ(enemy.hp, 250.0f);
  EXPECT_FALSE(neutral.IsDestroyed());
}

TEST_F(QB_SoldierControllerTest, NeutralStickManJoinsTheCrowdOnceWhoeverTouchesIt) {
  game::QB_SoldierController& first = NewSoldier();
  game::QB_SoldierController& second = NewSoldier();
  engine::Node& neutral = Marker("Neutral", {0.0f, 0.0f, 4.0f});
  first.OnTriggerEnter(ColliderOf(neutral));
  // Both soldiers touch the figure before a step runs. Two soldiers plus one recruit make 3;
  // recruiting on each touch would make 4.
  second.OnTriggerEnter(ColliderOf(neutral));
  EXPECT_TRUE(neutral.IsDestroyed());
  EXPECT_FALSE(first.IsDead());
  Steps(3);
  EXPECT_EQ(manager->CountCurrentChars(), 3);
}

TEST_F(QB_SoldierControllerTest, SolidContactsKillOnEnemyAndRigTagsOnly) {
  struct Case {
    const char* tag;
    bool dies;
  };
  for (const Case& c : {Case{"Enemy", true}, Case{"EnemyRig", true}, Case{"Neutral", false}, Case{"Wall", false}}) {
    game::QB_SoldierController& soldier = NewSoldier();
    NewSoldier();
    // Every object gets an enemy component, whatever its tag, so unchanged hit points on "Neutral"
    // and "Wall" prove that the tag decides.
    game::QB_EnemyController& other = ToughEnemy({0.0f, 0.0f, 5.0f}, c.tag);
    engine::Collision collision;
    collision.node = &other.GetNode();
    collision.collider = &ColliderOf(other.GetNode());
    soldier.OnCollisionEnter(collision);
    EXPECT_EQ(soldier.IsDead(), c.dies) << c.tag;
    EXPECT_FLOAT_EQ(other.hp, c.dies ? 150.0f : 250.0f) << c.tag;
    for (auto* unit : std::vector<game::QB_CharacterController*>(manager->listCharacters)) unit->TakeDamage(100.0f);
  }
}

TEST_F(QB_SoldierControllerTest, StraysFortyUnitsFromTheCrowdNodeDie) {
  struct Case {
    float distance;
    bool dies;
  };
  // The limit is inclusive: 39.9 survives and exactly 40.0 dies.
  for (const Case& c : {Case{39.9f, false}, Case{40.0f, true}, Case{55.0f, true}}) {
    game::QB_SoldierController& soldier = NewSoldier();
    NewSoldier();
    soldier.GetNode().SetLocalPosition({0.0f, 0.0f, -c.distance});
    // A step of zero seconds keeps time-scaled movement out, so the check sees the distance just
    // set.
    soldier.OnUpdate(0.0f);
    EXPECT_EQ(soldier.IsDead(), c.dies) << c.distance;
    for (auto* unit : std::vector<game::QB_CharacterController*>(manager->listCharacters)) unit->TakeDamage(100.0f);
  }
}

TEST_F(QB_SoldierControllerTest, DroppedSoldierMeasuresItsStrayFromTheWorldOrigin) {
  runner->GetNode().SetPosition({0.0f, 0.0f, 100.0f});
  game::QB_SoldierController& soldier = NewSoldier({0.0f, 0.0f, 100.0f});
  NewSoldier({0.0f, 0.0f, 100.0f});
  // Runner and soldier both stand at z 100, so the stray is 0 and the soldier lives.
  soldier.OnUpdate(0.0f);
  EXPECT_FALSE(soldier.IsDead());
  manager->AddCharacterToDropList(&soldier);
  // Nothing has moved, but a dropped soldier is measured from the origin: 100 is beyond the limit
  // of 40, so it dies and must leave the drop list too.
  soldier.OnUpdate(0.0f);
  EXPECT_TRUE(soldier.IsDead());
  EXPECT_EQ(manager->listDropDownCharacters.size(), 0u);
}

TEST_F(QB_SoldierControllerTest, ChangeGunShowsOnlyTheMatchingModel) {
  game::QB_SoldierController& soldier = NewSoldier();
  // With fewer than two models the test could not show that the others are hidden.
  ASSERT_GE(soldier.listGunData.size(), 2u);
  soldier.ChangeGun("G01");
  for (const game::GunData& data : soldier.listGunData) {
    EXPECT_EQ(data.gunGameObject->IsActiveSelf(), data.ID == "G01") << data.ID;
  }
  soldier.ChangeGun("g01");  // ids compare exactly
  // An unmatched id hides every model; the one shown before is not kept.
  for (const game::GunData& data : soldier.listGunData) EXPECT_FALSE(data.gunGameObject->IsActiveSelf()) << data.ID;
}

TEST_F(QB_SoldierControllerTest, GunWithoutAModelOrSoundStillFires) {
  game::QB_SoldierController& soldier = NewSoldier();
  soldier.TakeGun("G03", false);
  ASSERT_NE(soldier.gun, nullptr);
  // Hides the models without taking the gun away: what is shown and what fires are separate.
  soldier.ChangeGun("NoSuchModel");
  EXPECT_FALSE(soldier.gun->canPlaySound);
  Steps(40, [&] { soldier.OnUpdate(world->GetTime().FixedStep()); });
  // Only a lower bound, so the test does not depend on the gun's rate of fire.
  EXPECT_GE(SpawnedIn("BulletPistol"), 1u);
}

TEST_F(QB_SoldierControllerTest, UnknownGunLeavesTheSoldierUnarmedButRunning) {
  game::QB_SoldierController& soldier = NewSoldier();
  soldier.TakeGun("G99", true);
  EXPECT_EQ(soldier.gun, nullptr);
  // Runs the update forty times with a null gun, which must neither fire nor fail.
  Steps(40, [&] { soldier.OnUpdate(world->GetTime().FixedStep()); });
  EXPECT_EQ(SpawnedIn("BulletPistol"), 0u);
  EXPECT_FALSE(soldier.IsDead());
}

TEST_F(QB_SoldierControllerTest, ColourPaintsEveryBodyPartThroughItsOwnBlock) {
  game::QB_SoldierController& soldier = NewSoldier();
  ASSERT_NE(soldier.animatorManager, nullptr);
  const std::vector<engine::Renderer*>& parts = soldier.animatorManager->m_renderer;
  // An empty list would let the loops below pass without checking anything.
  ASSERT_FALSE(parts.empty());
  for (engine::Renderer* part : parts) {
    EXPECT_EQ(part->PropertyBlock().GetColor(engine::ShaderProperty::AnimColor), tables.teamColors[2].Color);
  }
  // Goes through the manager, so the change has to reach a soldier that already exists.
  manager->ChangeColor(3);
  EXPECT_EQ(soldier.ID(), 3);
  for (engine::Renderer* part : parts) {
    EXPECT_EQ(part->PropertyBlock().GetColor(engine::ShaderProperty::AnimColor), tables.teamColors[3].Color);
    EXPECT_EQ(part->PropertyBlock().GetColor(engine::ShaderProperty::BaseColor), tables.teamColors[3].Color);
    EXPECT_EQ(part->GetSharedMaterial()->Color(), engine::Vector4(1.0f));  // the shared material stays white
  }
}

TEST_F(QB_SoldierControllerTest, DeathReturnsTheSoldierReadyForItsNextUseAndTheSparkAfterHalfASecond) {
  game::QB_SoldierController& soldier = NewSoldier();
  NewSoldier();
  // Collider and shadow are switched off first, because otherwise the checks below could not tell
  // a reset from a state that never changed.
  soldier.EnableCollider(false);
  soldier.EnableShadow(false);
  soldier.hp = 0.0f;
  soldier.CheckDead();
  EXPECT_TRUE(InPool(soldier));
  EXPECT_TRUE(soldier.collider->IsEnabled());
  EXPECT_TRUE(soldier.shadow->IsActiveSelf());
  EXPECT_TRUE(soldier.GetRigidbody()->IsKinematic());
  EXPECT_EQ(SpawnedIn("EffectHit"), 1u);
  // The spark lives half a second: still out after 0.4 s, back in its pool after 0.4 + 0.2 = 0.6
  // s.
  Simulate(0.4f);
  EXPECT_EQ(SpawnedIn("EffectHit"), 1u);
  Simulate(0.2f);
  EXPECT_EQ(SpawnedIn("EffectHit"), 0u);

  // The pool hands the same soldier out again, dynamic and whole.
  game::QB_SoldierController& again = NewSoldier();
  // The same address proves reuse, so the checks that follow are about a recycled soldier and not
  // a new one.
  EXPECT_EQ(&again, &soldier);
  EXPECT_FALSE(again.GetRigidbody()->IsKinematic());
  EXPECT_FLOAT_EQ(again.hp, 3.0f);
}

TEST_F(QB_SoldierControllerTest, AFallingFigureInTheCrowdColourIsLeftWhereTheSoldierDied) {
  world->GetPools().CreatePool(std::string(game::QB_SoldierController::kFallenSoldierPool),
                               *world->GetPrefabs().Find(game::kFallenSoldierPrefab));
  game::QB_SoldierController& soldier = NewSoldier({2.0f, 0.0f, 5.0f});
  Steps(1);
  // Copied before the death, since the soldier's node goes back to the pool and its position may
  // then no longer be the place of death.
  const engine::Vector3 where = soldier.GetNode().GetPosition();
  soldier.hp = 0.0f;
  soldier.CheckDead();
  EXPECT_TRUE(InPool(soldier)) << "the soldier itself is back at once";
  ASSERT_EQ(SpawnedIn("FallenSoldier"), 1u);
  // The fallen figure is found through its SelfReturnToPool component, as CheckDead hands no
  // reference back.
  auto* returner = world->FindObjectOfType<game::SelfReturnToPool>();
  ASSERT_NE(returner, nullptr);
  engine::Node* fallen = &returner->GetNode();
  EXPECT_LT(glm::length(fallen->GetPosition() - where), 1e-4f);
  Steps(1);
  auto* player = fallen->GetComponent<game::AnimationInstancingController>();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->currentAnimPlaying, nullptr);
  EXPECT_EQ(player->currentAnimPlaying->AnimName, "Dead");
  for (auto* part : fallen->GetComponentsInChildren<engine::Renderer>()) {
    // The shadow is a renderer too but does not take the crowd colour.
    if (part->GetNode().GetName() == "Shadow") continue;
    EXPECT_EQ(part->PropertyBlock().GetColor(engine::ShaderProperty::AnimColor), manager->currentColor.Color);
  }
  Simulate(1.3f);
  EXPECT_EQ(SpawnedIn("FallenSoldier"), 0u);
}

TEST_F(QB_SoldierControllerTest, CrowdRunningIntoAnEnemyLosesOneSoldierPerContact) {
  // The whole path through the physics: a standing crowd, an enemy trigger walked into it.
  for (int i = 0; i < 6; ++i) NewSoldier({0.8f * static_cast<float>(i) - 2.0f, 0.0f, 0.0f});
  // Six soldiers can cost the enemy at most 600, so 1000 hit points keep it alive through every
  // contact.
  game::QB_EnemyController& enemy = ToughEnemy({0.0f, 0.0f, 6.0f}, "Enemy", 1000.0f);
  enemy.GetNode().AddComponent<engine::Rigidbody>().SetKinematic(true);
  Steps(60, [&] {
    // 60 steps of 0.2 are 12 units, which takes the enemy from z 6 through the crowd at 0 and out
    // to -6.
    enemy.GetNode().SetPosition(enemy.GetNode().GetPosition() + Vector3(0.0f, 0.0f, -0.2f));
  });
  const int lost = 6 - manager->CountCurrentChars();
  EXPECT_GE(lost, 1);
  // How many soldiers are met depends on the physics, so the test ties damage to losses instead:
  // two lost means 800 left.
  EXPECT_FLOAT_EQ(enemy.hp, 1000.0f - 100.0f * static_cast<float>(lost));
}

}  // namespace
}  // namespace unitstest
