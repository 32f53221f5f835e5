/*
 * Pins down when colliders report contacts, to whom and in which order. Tests place nodes whose
 * recorders append lines such as "a trigger b" to a shared journal, step the world, and compare
 * the whole journal, so both missing and surplus reports fail. Clearing the journal between phases
 * isolates what the next steps add. Recorders can also run a callback during a contact, which is
 * how tests change the scene in the middle of a step.
 */
#include "PhysicsFixture.h"

#include "engine/pool/PoolManager.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace {

using physicstest::BodyKind;
using physicstest::Journal;
using physicstest::PhysicsFixture;

class ContactTest : public PhysicsFixture {};

TEST_F(ContactTest, TriggerEntersOnceUntilThePairSeparatesAndAgainOnReentry) {
  // The zone spans x from 4 to 6 and the bullet's radius is 0.5, so they first touch at 3.5 going
  // right and at 6.5 coming back.
  engine::Node& bullet = Sphere("bullet", {0, 0, 0}, 0.5f, true, BodyKind::Kinematic);
  Box("zone", {5, 0, 0}, {2, 2, 2}, true);
  std::vector<float> enteredAt;
  Recorder(bullet).onTrigger = [&](engine::Collider&) { enteredAt.push_back(bullet.GetPosition().x); };

  auto sweep = [&](float from, float to) {
    // A quarter is exact in binary, so the running x lands on 3.5 and 6.5 without rounding drift.
    // The sign follows the direction of the sweep, and so does the loop's end test.
    const float stepSize = from < to ? 0.25f : -0.25f;
    for (float x = from; from < to ? x <= to : x >= to; x += stepSize) {
      bullet.SetPosition({x, 0, 0});
      world->Step();
    }
  };
  sweep(0.0f, 12.0f);
  EXPECT_EQ(journal, (Journal{"bullet trigger zone", "zone trigger bullet"})) << "once per pair while it overlaps";
  ASSERT_EQ(enteredAt.size(), 1u);
  EXPECT_FLOAT_EQ(enteredAt[0], 3.5f) << "reported on the step where the shapes first touch";

  journal.clear();
  // The first sweep ended at 12, well clear of the zone, so the pair has separated and may report
  // again. The list of positions is not cleared, which is why the second entry is read at index 1.
  sweep(12.0f, 0.0f);
  EXPECT_EQ(journal, (Journal{"bullet trigger zone", "zone trigger bullet"})) << "separated, then entered again";
  ASSERT_EQ(enteredAt.size(), 2u);
  EXPECT_FLOAT_EQ(enteredAt[1], 6.5f);
}

// Which pairs report, by what each side carries. Both start overlapping and
// nothing moves.
struct PairCase {
  const char* name;
  bool firstTrigger;
  BodyKind firstBody;
  bool secondTrigger;
  BodyKind secondBody;
  const char* expected;  // "trigger", "collision" or "none"
};

class PairRuleTest : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRuleTest, ReportsOnlyThePairsThatCanMeet) {
  const PairCase& c = GetParam();
  Sphere("a", {0, 0, 0}, 0.5f, c.firstTrigger, c.firstBody);
  // The centres are 0.6 apart and the radii add up to 1.0, so the spheres overlap by 0.4 from the
  // start.
  Sphere("b", {0.6f, 0, 0}, 0.5f, c.secondTrigger, c.secondBody);
  world->Step();
  const std::string kind = c.expected;
  if (kind == "none") {
    // The message is evaluated only on failure, when the journal has at least one entry, so
    // front() is never called on an empty one.
    EXPECT_TRUE(journal.empty()) << journal.front();
  } else {
    // The expected word is spliced into both lines, so each case also checks that both sides are
    // told, the first one created before the second.
    EXPECT_EQ(journal, (Journal{"a " + kind + " b", "b " + kind + " a"}));
  }
}

// The table follows two rules. A pair with a trigger in it reports once at least one side has a
// body, kinematic or dynamic. A pair of solids reports a collision only if at least one side is
// dynamic.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PairRuleTest,
    ::testing::Values(
        PairCase{"StaticTriggerAndStaticSolid", true, BodyKind::None, false, BodyKind::None, "none"},
        PairCase{"TwoStaticTriggers", true, BodyKind::None, true, BodyKind::None, "none"},
        PairCase{"KinematicTriggerAndStaticTrigger", true, BodyKind::Kinematic, true, BodyKind::None, "trigger"},
        PairCase{"KinematicTriggerAndStaticSolid", true, BodyKind::Kinematic, false, BodyKind::None, "trigger"},
        PairCase{"TwoKinematicTriggers", true, BodyKind::Kinematic, true, BodyKind::Kinematic, "trigger"},
        PairCase{"StaticTriggerAndDynamicSolid", true, BodyKind::None, false, BodyKind::Dynamic, "trigger"},
        PairCase{"DynamicTriggerAndDynamicSolid", true, BodyKind::Dynamic, false, BodyKind::Dynamic, "trigger"},
        PairCase{"KinematicSolidAndStaticSolid", false, BodyKind::Kinematic, false, BodyKind::None, "none"},
        PairCase{"TwoKinematicSolids", false, BodyKind::Kinematic, false, BodyKind::Kinematic, "none"},
        PairCase{"DynamicSolidAndStaticSolid", false, BodyKind::Dynamic, false, BodyKind::None, "collision"},
        PairCase{"DynamicSolidAndKinematicSolid", false, BodyKind::Dynamic, false, BodyKind::Kinematic, "collision"},
        PairCase{"TwoDynamicSolids", false, BodyKind::Dynamic, false, BodyKind::Dynamic, "collision"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bullet is the one node with a body here, so the gate and the coin, both static triggers,
// never report each other although they overlap.
TEST_F(ContactTest, DisabledCollidersAndInactiveNodesGetNoContactsUntilTheyReturn) {
  Sphere("bullet", {0, 0, 0}, 0.5f, true, BodyKind::Kinematic);
  engine::Node& gate = Box("gate", {0, 0, 0}, {2, 2, 2}, true);
  engine::Node& coin = Sphere("coin", {0, 0, 0.5f}, 0.5f, true);
  ColliderOf(gate).SetEnabled(false);
  coin.SetActive(false);
  world->Step();
  world->Step();
  EXPECT_TRUE(journal.empty());

  ColliderOf(gate).SetEnabled(true);
  world->Step();
  EXPECT_EQ(journal, (Journal{"bullet trigger gate", "gate trigger bullet"}));

  journal.clear();
  coin.SetActive(true);
  // The gate still overlaps the bullet but stays silent, because that pair has already been
  // reported; the coin's pair alone is new.
  world->Step();
  EXPECT_EQ(journal, (Journal{"bullet trigger coin", "coin trigger bullet"}));

  // Off and on again while still overlapping: a new contact.
  journal.clear();
  ColliderOf(gate).SetEnabled(false);
  // This step runs with the gate off, which ends the old contact before the collider returns.
  world->Step();
  ColliderOf(gate).SetEnabled(true);
  world->Step();
  EXPECT_EQ(journal, (Journal{"bullet trigger gate", "gate trigger bullet"}));
}

TEST_F(ContactTest, StoppedGameTimeStopsSimulationAndContacts) {
  engine::Node& ball = Sphere("ball", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  Body(ball).SetVelocity({1, 0, 0});
  Box("zone", {3, 0, 0}, {1, 1, 1}, true);
  world->GetTime().timeScale = 0.0f;
  // At a speed of 1 the ball would cover about one unit in this second, so an unchanged position
  // shows that the simulation stood still.
  Simulate(1.0f);
  EXPECT_EQ(ball.GetPosition().x, 0.0f);
  // The ball is placed inside the zone by hand. The overlap must wait for game time to run again
  // before it is reported, and must not be lost.
  ball.SetPosition({3, 0, 0});
  EXPECT_EQ(NamesOf(Physics().OverlapSphere({3, 0, 0}, 0.1f)), (std::vector<std::string>{"ball", "zone"}))
      << "queries still see what code moved";
  world->Step();
  EXPECT_TRUE(journal.empty()) << "no contacts while game time stands still";
  world->GetTime().timeScale = 1.0f;
  world->Step();
  EXPECT_EQ(journal, (Journal{"ball trigger zone", "zone trigger ball"}));
}

TEST_F(ContactTest, DisabledComponentsHearNothingButTheirNeighboursDo) {
  Sphere("bullet", {0, 0, 0}, 0.5f, true, BodyKind::Kinematic);
  engine::Node& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  // Both recorders write to the same journal, so the journal could not tell them apart; the checks
  // use the counter each one keeps for itself.
  auto& second = zone.AddComponent<physicstest::ContactRecorder>(journal);
  Recorder(zone).SetEnabled(false);
  world->Step();
  EXPECT_EQ(second.triggers, 1);
  EXPECT_EQ(Recorder(zone).triggers, 0);
}

// Switching between trigger and solid makes an overlapping pair report again under its new kind,
// without separating first.
TEST_F(ContactTest, TriggerTurnedSolidCollidesAndPushesFromTheNextStep) {
  // An enemy runs as a trigger and turns solid when it starts chasing.
  engine::Node& soldier = Make("soldier", {0, 0, 0}, BodyKind::Dynamic);
  soldier.AddComponent<engine::CapsuleCollider>(0.3f, 1.0f);
  // The capsules have a radius of 0.3 each and stand 0.4 apart, so they overlap by 0.2 and would
  // be pushed apart if both were solid.
  engine::Node& enemy = Make("enemy", {0.4f, 0, 0}, BodyKind::Dynamic);
  auto& enemyCollider = enemy.AddComponent<engine::CapsuleCollider>(0.3f, 1.0f);
  enemyCollider.SetTrigger(true);
  world->Step();
  EXPECT_EQ(journal, (Journal{"soldier trigger enemy", "enemy trigger soldier"}));
  world->Step();
  EXPECT_NEAR(enemy.GetPosition().x - soldier.GetPosition().x, 0.4f, 1e-4f) << "a trigger does not push";

  journal.clear();
  enemyCollider.SetTrigger(false);
  world->Step();
  EXPECT_EQ(journal, (Journal{"soldier collision enemy", "enemy collision soldier"}));
  Simulate(0.5f);
  // Full separation would be 0.6, the sum of the radii; the limit sits a little lower to allow for
  // remaining penetration.
  EXPECT_GT(enemy.GetPosition().x - soldier.GetPosition().x, 0.55f) << "solid bodies push each other apart";

  journal.clear();
  enemyCollider.SetTrigger(true);
  // The push has left the two almost clear of each other, so they are put back on one spot to make
  // certain they overlap.
  soldier.SetPosition(enemy.GetPosition());
  world->Step();
  EXPECT_EQ(journal, (Journal{"soldier trigger enemy", "enemy trigger soldier"})) << "and back again";
}

TEST_F(ContactTest, CollisionTellsEachSideAboutTheOther) {
  // The box is 1 high and centred at -0.5, which puts its top at y = 0. The contact point should
  // therefore lie near 0 and the ball's centre come to rest near its radius, 0.5.
  engine::Node& ground = Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
  engine::Node& ball = Sphere("ball", {0, 2, 0}, 0.5f, false, BodyKind::Dynamic);
  Body(ball).SetUseGravity(true);
  Simulate(1.5f);
  // One line per side is expected although the ball goes on resting on the ground: a lasting
  // contact is not reported again.
  ASSERT_EQ(journal, (Journal{"ground collision ball", "ball collision ground"}));

  const engine::Collision& onBall = Recorder(ball).lastCollision;
  EXPECT_EQ(onBall.collider, &ColliderOf(ground));
  EXPECT_EQ(onBall.node, &ground);
  EXPECT_EQ(onBall.rigidbody, nullptr) << "the ground is static";
  EXPECT_EQ(onBall.thisCollider, &ColliderOf(ball));
  ASSERT_GE(onBall.contactCount, 1u);
  EXPECT_NEAR(onBall.GetContact(0).normal.y, 1.0f, 1e-3f) << "normals point at the receiver";
  EXPECT_NEAR(onBall.GetContact(0).point.y, 0.0f, 0.05f);
  EXPECT_LT(onBall.relativeVelocity.y, -3.0f) << "the ball hit the ground falling";

  const engine::Collision& onGround = Recorder(ground).lastCollision;
  EXPECT_EQ(onGround.rigidbody, &Body(ball));
  // The same contact has its normal flipped for the other receiver: up for the ball, down for the
  // ground.
  EXPECT_NEAR(onGround.GetContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(ball.GetPosition().y, 0.5f, 0.03f) << "it rests on the ground";
}

TEST_F(ContactTest, CollidersOfOneBodyNeverMeetEachOther) {
  // An enemy with its body collider and a sight trigger on a child node.
  engine::Node& enemy = Make("enemy", {0, 0, 0}, BodyKind::Dynamic);
  enemy.AddComponent<engine::CapsuleCollider>(0.3f, 1.0f);
  // The child has no Rigidbody of its own, so its collider counts as part of the enemy's body.
  engine::Node& sight = world->CreateNode("sight", &enemy);
  sight.AddComponent<physicstest::ContactRecorder>(journal);
  sight.AddComponent<engine::SphereCollider>(2.0f).SetTrigger(true);
  // At a distance of 1.5 the soldier is inside the sight radius of 2 but clear of the enemy's
  // capsule, since 0.3 + 0.3 is only 0.6. The three lines expected below thus come from one pair
  // of colliders.
  Sphere("soldier", {1.5f, 0, 0}, 0.3f, false, BodyKind::Dynamic);
  world->Step();
  EXPECT_EQ(journal, (Journal{"sight trigger soldier", "enemy trigger soldier", "soldier trigger sight"}))
      << "the sight sees the soldier (and tells the body's node), never its own body";
}

TEST_F(ContactTest, ContactsArriveInRegistrationOrderWhateverThePositions) {
  // Each run builds its own world, so no contact state or registration order carries over from one
  // layout to the other.
  auto run = [](const std::vector<glm::vec3>& places) {
    engine::World other(testsupport::QuietWorldOptions());
    Journal seen;
    auto make = [&](const std::string& name, glm::vec3 at, bool body) -> engine::Node& {
      engine::Node& node = other.CreateNode(name);
      node.SetPosition(at);
      node.AddComponent<physicstest::ContactRecorder>(seen);
      if (body) node.AddComponent<engine::Rigidbody>().SetKinematic(true);
      node.AddComponent<engine::SphereCollider>(0.5f).SetTrigger(true);
      return node;
    };
    // The zone is created first and widened to cover all the places, so its pairs lead the
    // journal.
    make("zone", {0, 0, 0}, false).GetComponent<engine::SphereCollider>()->SetRadius(5.0f);
    for (size_t i = 0; i < places.size(); ++i) make("b" + std::to_string(i), places[i], true);
    other.Step();
    return seen;
  };
  // Neighbours are 0.6 apart and touch, as the radii add up to 1.0; b0 and b2 are 1.2 apart and do
  // not. Mirroring swaps the positions but keeps the same pairs overlapping, so the two journals
  // may differ only if order depended on place.
  const Journal forward = run({{-0.6f, 0, 0}, {0, 0, 0}, {0.6f, 0, 0}});
  const Journal mirrored = run({{0.6f, 0, 0}, {0, 0, 0}, {-0.6f, 0, 0}});
  EXPECT_EQ(forward, (Journal{"zone trigger b0", "b0 trigger zone", "zone trigger b1", "b1 trigger zone",
                              "zone trigger b2", "b2 trigger zone", "b0 trigger b1", "b1 trigger b0",
                              "b1 trigger b2", "b2 trigger b1"}));
  EXPECT_EQ(mirrored, forward);
}

TEST_F(ContactTest, ABulletThatDespawnsOnItsFirstHitHitsNothingElse) {
  world->GetPools().CreatePool("BulletPistol", engine::Prefab("BulletPistol", [this](engine::Node& root) {
    root.SetTag("Bullet");
    root.AddComponent<physicstest::ContactRecorder>(journal);
    root.AddComponent<engine::Rigidbody>().SetKinematic(true);
    root.AddComponent<engine::SphereCollider>(0.2f).SetTrigger(true);
  }));
  // The quaternion takes w first, so this is the identity rotation.
  engine::Node* bullet = world->GetPools().Spawn("BulletPistol", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(bullet, nullptr);
  Recorder(*bullet).onTrigger = [&](engine::Collider& other) {
    if (other.GetNode().CompareTag("Enemy")) world->GetPools().Despawn(*bullet);
  };
  for (const char* name : {"enemy1", "enemy2"}) {
    // Wrapping the literal in a string compares text instead of pointers. At 0.35 to either side
    // both enemies overlap the bullet, whose reach is 0.2 + 0.3 = 0.5, while the 0.7 between them
    // exceeds 0.6, so they add no lines of their own.
    const float side = name == std::string("enemy1") ? -0.35f : 0.35f;
    engine::Node& enemy = Make(name, {side, 0, 0}, BodyKind::Dynamic);
    enemy.SetTag("Enemy");
    enemy.AddComponent<engine::CapsuleCollider>(0.3f, 1.0f).SetTrigger(true);
  }
  world->Step();
  EXPECT_EQ(journal, (Journal{"BulletPistol trigger enemy1", "enemy1 trigger BulletPistol"}))
      << "the hit enemy still hears about the bullet; the other enemy is never reached";

  // Spawned again on the same spot: new contacts with both.
  journal.clear();
  world->GetPools().Spawn("BulletPistol", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  // Without the callback the bullet is not despawned on its first hit, so it reaches both enemies:
  // two pairs with two lines each make 4.
  Recorder(*bullet).onTrigger = nullptr;
  world->Step();
  EXPECT_EQ(journal.size(), 4u);
}

// The targets are static triggers, all within 1.0 of the runner, so each pairs with the runner but
// not with another target. The callbacks rely on the pairs being reported in creation order.
TEST_F(ContactTest, CallbacksMayReshapeTheSceneSafely) {
  engine::Node& runner = Sphere("runner", {0, 0, 0}, 0.5f, true, BodyKind::Kinematic);
  engine::Node& doomed = Sphere("doomed", {0, 0, 0.2f}, 0.5f, true);
  engine::Node& moved = Sphere("moved", {0, 0, 0.4f}, 0.5f, true);
  Sphere("switched", {0, 0, 0.6f}, 0.5f, true);
  engine::Node& late = Sphere("late", {0, 0, 0.8f}, 0.5f, true);
  engine::Node& holder = world->CreateNode("holder");
  holder.SetPosition({100, 0, 0});
  engine::Node& spare = Sphere("spare", {0, 0, 0}, 0.5f, true);
  // The spare overlaps the runner from the start but is switched off, so it can join only when a
  // callback enables it.
  ColliderOf(spare).SetEnabled(false);
  int queried = 0;
  Recorder(runner).onTrigger = [&](engine::Collider& other) {
    const std::string& name = other.GetNode().GetName();
    if (name == "doomed") world->Destroy(doomed);
    // Passing false keeps the local position, so the node jumps from (0, 0, 0.4) to (100, 0, 0.4)
    // under the holder. The last query of the test looks there.
    if (name == "moved") moved.SetParent(&holder, false);
    if (name == "switched") {
      ColliderOf(late).SetEnabled(false);
      ColliderOf(spare).SetEnabled(true);
      std::array<engine::Collider*, 50> hits{};
      queried = Physics().OverlapSphereNonAlloc({0, 0, 0}, 2.0f, hits);
    }
  };
  world->Step();
  EXPECT_EQ(journal, (Journal{"runner trigger doomed", "doomed trigger runner", "runner trigger moved",
                              "moved trigger runner", "runner trigger switched", "switched trigger runner"}))
      << "'late' was switched off by an earlier callback of the same step";
  EXPECT_EQ(queried, 4) << "the query saw the scene as the callbacks left it: runner, doomed (destroyed at the "
                           "end of the frame), switched and spare; moved and late are gone";
  EXPECT_EQ(world->Find("doomed"), nullptr);

  journal.clear();
  // The runner still overlaps the switched node, but that contact was already reported, so the
  // spare's pair is the only new one.
  world->Step();
  EXPECT_EQ(journal, (Journal{"runner trigger spare", "spare trigger runner"}))
      << "the collider enabled in a callback joined on the next step";
  const auto far = NamesOf(Physics().OverlapSphere({100, 0, 0.4f}, 0.1f));
  EXPECT_EQ(far, (std::vector<std::string>{"moved"})) << "the re-parented collider moved with its new parent";
}

}  // namespace
