// The road hazards as the game builds them: every trap comes from its shipped
// template through the level builder, in the whole game scene.
#include "engine/animation/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolManager.h"
#include "game/tables/GameTables.h"
#include "game/core/GameEvents.h"
#include "game/core/QB_Manager.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "game/effects/QB_AnimationHandlerBase.h"
#include "game/units/QB_BridgeEnemies.h"
#include "game/units/QB_EnemyController.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/traps/BladeTraps.h"
#include "game/units/traps/PushTraps.h"
#include "game/units/traps/QB_TrapBomb.h"
#include "tests/game/level/LevelSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Lies between the start on cell 0 and the end on cell 20, and doubles as the index into
// levelObjectAnchors.
constexpr int kTrapCell = 5;

// Each test builds a level around one obstacle, places characters into its volumes by hand and
// steps the world so that the contacts arise. Traps are advanced by level->OnUpdate or by their
// own OnUpdate, and physics by Steps. Tests that build several levels call ManualReset and take
// one step between them, and use no reference to the old trap after that.
class TrapsTest : public leveltest::LevelSceneFixture {
 protected:
  // Level 1 with one obstacle text on cell 5; the obstacle built from it.
  template <class T>
  T& BuildTrap(const std::string& text) {
    level = &Build({.cells = {{0, "Start"}, {kTrapCell, text}, {20, "End"}}});
    // The text is printed with the failure, so a loop over many obstacles shows which one did not
    // build.
    EXPECT_EQ(level->allObstacles.size(), 1u) << text;
    T* trap = level->allObstacles.empty() ? nullptr : dynamic_cast<T*>(level->allObstacles.front());
    EXPECT_NE(trap, nullptr) << text;
    return *trap;
  }

  // A soldier of the crowd with this much health.
  game::QB_CharacterController& Soldier(float hp = 1000.0f, glm::vec3 at = glm::vec3(0.0f, 0.0f, -50.0f)) {
    // The default spot is far behind the trap, and 1000 hit points outlast several blows of 100,
    // so hits can be counted without the soldier dying.
    game::QB_CharacterController* soldier = scene.manager.CreateCharacter(at, true);
    EXPECT_NE(soldier, nullptr);
    soldier->hp = hp;
    return *soldier;
  }

  // Stands ten units behind the soldiers' default spot, so the two do not touch by accident. Its
  // hit points are left as created; tests that count damage set their own.
  game::QB_CharacterController& Enemy(glm::vec3 at = glm::vec3(0.0f, 0.0f, -60.0f)) {
    game::QB_CharacterController* enemy = scene.manager.CreateEnemy(at, true);
    EXPECT_NE(enemy, nullptr);
    return *enemy;
  }

  // Stands a character's body in the middle of a trigger volume.
  static void PutInto(game::QB_CharacterController& unit, const engine::Node& part) {
    const auto* volume = part.GetComponent<engine::Collider>();
    ASSERT_NE(volume, nullptr);
    // The collider's centre is local to the part, so it has to go through the part's transform to
    // follow a swinging or turned trap. The character's node is then set 0.8 lower, which brings
    // its body rather than its origin to that point.
    const glm::vec3 center = part.TransformPoint(volume->GetCenter());
    unit.GetNode().SetPosition(center - glm::vec3(0.0f, 0.8f, 0.0f));
  }

  // Finds the nodes that deal damage by their QB_TrapContact component, so the tests need not know
  // how each template names its parts.
  static std::vector<engine::Node*> Parts(game::QB_TrapBase& trap) {
    std::vector<engine::Node*> parts;
    for (auto* part : trap.GetNode().GetComponentsInChildren<game::QB_TrapContact>(true)) parts.push_back(&part->GetNode());
    return parts;
  }

  // Null until BuildTrap or a test sets it, and replaced on each build.
  game::QB_LevelController* level = nullptr;
};

TEST_F(TrapsTest, EveryObstacleConfigBuildsItsTrapAndRunsQuietly) {
  const auto& configs = game::GameTables::Of(*world).tables.obstacleConfigs.records;
  // Pins the size of the table: adding or removing a config fails here until the number is
  // changed.
  ASSERT_EQ(configs.size(), 18u);
  for (const game::ObstacleConfig& config : configs) {
    SCOPED_TRACE(config.ID);
    const bool bridge = config.ID.find("ObsBridge") != std::string::npos;
    // Bridges are written differently in a cell: their id comes first and is followed by the
    // jumpers, as in "ObsBridge01:C01-3", while other traps follow the word "Obstacle".
    auto& trap = BuildTrap<game::QB_TrapBase>(bridge ? config.ID + ":C01-3" : "Obstacle:" + config.ID);
    EXPECT_EQ(trap.GetNode().GetName(), config.prefab);
    for (int i = 0; i < 120; ++i) {
      // The level update moves the traps, and the step then runs the physics on the new positions;
      // 120 rounds are about two seconds.
      level->OnUpdate();
      Steps(1);
    }
    scene.levelManager.ManualReset();
    Steps(1);
  }
  EXPECT_FALSE(log.Contains(engine::Severity::Error, "")) << "no content error while building or running them";
}

TEST_F(TrapsTest, EveryBladeAndSpikeTakesOneHundredPerContactFromSoldiersAndEnemiesAlike) {
  for (const char* id : {"AxeSwing", "Axe360", "GreatAxe", "SawSlide", "SawStatic", "ThornStatic", "ThornTime"}) {
    SCOPED_TRACE(id);
    auto& trap = BuildTrap<game::QB_TrapBase>(std::string("Obstacle:") + id);
    const std::vector<engine::Node*> parts = Parts(trap);
    ASSERT_FALSE(parts.empty());
    Steps(10);  // spikes of a timed floor are up by now
    game::QB_CharacterController& soldier = Soldier();
    PutInto(soldier, *parts.front());
    // Entering is what hurts, so one step is enough: 1000 - 100 = 900.
    Steps(1);
    EXPECT_FLOAT_EQ(soldier.hp, 900.0f);
    // Out and in again: a second contact, a second hit.
    soldier.GetNode().SetPosition({30.0f, 0.0f, -80.0f});
    Steps(1);
    PutInto(soldier, *parts.front());
    Steps(1);
    EXPECT_FLOAT_EQ(soldier.hp, 800.0f);
    // The soldier leaves before the enemy takes its place, so the two bodies do not push each
    // other out of the volume.
    soldier.GetNode().SetPosition({30.0f, 0.0f, -80.0f});
    game::QB_CharacterController& enemy = Enemy();
    enemy.hp = 1000.0f;
    PutInto(enemy, *parts.front());
    Steps(1);
    EXPECT_FLOAT_EQ(enemy.hp, 900.0f);
    enemy.GetNode().SetPosition({-30.0f, 0.0f, -80.0f});
    scene.levelManager.ManualReset();
    Steps(1);
  }
}

TEST_F(TrapsTest, TheRunnerAndOtherBodiesWithoutACharacterAreIgnored) {
  auto& trap = BuildTrap<game::QB_SawTrap>("Obstacle:SawSlide");
  engine::Node& runner = scene.groupMoving.GetNode();
  // Puts the runner right onto the blade. It has a body but no character, so there is nobody to
  // hurt.
  runner.SetPosition(trap.sawBlade->GetPosition());
  Steps(2);
  EXPECT_TRUE(trap.isActive);
  EXPECT_EQ(scene.manager.CountCurrentChars(), 0);
}

TEST_F(TrapsTest, TheAxesSwingOnTheirAnimationPlayerAsPendulumsCarryingTheirContactVolume) {
  struct Case {
    const char* id;
    glm::vec3 axis;
    float angle;       // degrees either side
    float halfPeriod;  // seconds from one end to the other
    // Distance used to predict where the head must be, independently of the animation's own data.
    float reach;       // pivot to head
  };
  const Case cases[] = {
      {"AxeSwing", {0.0f, 0.0f, 1.0f}, 50.0f, 1.0f, 4.5f},
      {"GreatAxe", {1.0f, 0.0f, 0.0f}, 55.0f, 1.2f, 5.85f},
  };
  const float dt = world->GetTime().FixedStep();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto& trap = BuildTrap<game::QB_TrapBase>(std::string("Obstacle:") + c.id);
    auto* animator = trap.GetNode().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    engine::Node* arm = trap.GetNode().Find("Arm");
    engine::Node* head = trap.GetNode().Find("Arm/Head");
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->GetComponent<game::QB_TrapContact>(), nullptr) << "the head carries the contact volume";
    const glm::vec3 pivot = arm->GetLocalPosition();
    int frames = 0;
    for (const int until : {1, 15, 30, 45, 60, 75, 100}) {
      // Steps counts from the present, so only the difference is run: from 1 to 15 that is 14
      // steps.
      Steps(until - frames);
      frames = until;
      EXPECT_EQ(animator->CurrentState(), "Swing") << "started by ActiveTrap";
      // From one end to the other and back, slowing at both: -angle cos(pi t / half).
      const float t = static_cast<float>(frames) * dt;
      // At the start the cosine is 1 and the arm hangs at -50 degrees for AxeSwing; after half of
      // its 1.0 s it passes 0, and after the full second it stands at +50.
      const float degrees = -c.angle * std::cos(3.14159265f * t / c.halfPeriod);
      // The head hangs straight down from the pivot by its reach, and that offset is turned about
      // the swing axis. The result is local to the trap, hence the TransformPoint below.
      const glm::vec3 local = pivot + glm::angleAxis(glm::radians(degrees), c.axis) * glm::vec3(0.0f, -c.reach, 0.0f);
      const glm::vec3 expected = trap.GetNode().TransformPoint(local);
      EXPECT_LT(glm::distance(head->GetPosition(), expected), 0.01f) << "after " << frames << " frames";
    }
    scene.levelManager.ManualReset();
    Steps(1);
  }
}

TEST_F(TrapsTest, ASlidingSawTurnsWithinAFifthOfAUnitOfItsAnchorAndShuttlesStartingLeft) {
  auto& saw = BuildTrap<game::QB_SawTrap>("Obstacle:SawSlide");
  const glm::vec3 left = saw.shuttle.limitLeft->GetPosition();
  const glm::vec3 right = saw.shuttle.limitRight->GetPosition();
  EXPECT_EQ(saw.shuttle.dirStatus, game::Direction::ToLeft);
  EXPECT_EQ(saw.shuttle.endPoint, left);
  // Unit vector from left to right, so that multiplying it by a distance places the blade that far
  // from the left anchor.
  const glm::vec3 across = glm::normalize(right - left);

  // 0.21 short of the anchor: still heading for it.
  saw.sawBlade->SetPosition(left + across * 0.21f);
  // Calls the trap directly with a short step, so one decision to turn or go on can be checked
  // alone.
  saw.OnUpdate(0.01f);
  EXPECT_EQ(saw.shuttle.dirStatus, game::Direction::ToLeft);
  EXPECT_LT(glm::distance(saw.sawBlade->GetPosition(), left), 0.21f);
  // 0.19 short: turns on this frame and moves toward the right anchor.
  saw.sawBlade->SetPosition(left + across * 0.19f);
  saw.OnUpdate(0.01f);
  EXPECT_EQ(saw.shuttle.dirStatus, game::Direction::ToRight);
  EXPECT_EQ(saw.shuttle.endPoint, right);
  // More than 0.19 from the left anchor means that the blade turned and moved away within the same
  // call.
  EXPECT_GT(glm::distance(saw.sawBlade->GetPosition(), left), 0.19f);

  // Left alone it keeps shuttling between the two anchors.
  float nearestLeft = 1e9f;
  float nearestRight = 1e9f;
  for (int i = 0; i < 600; ++i) {
    saw.OnUpdate(1.0f / 60.0f);
    nearestLeft = std::min(nearestLeft, glm::distance(saw.sawBlade->GetPosition(), left));
    nearestRight = std::min(nearestRight, glm::distance(saw.sawBlade->GetPosition(), right));
    // On the line between the anchors the two distances add up to the gap; an overshoot adds twice
    // its length. The margin of 0.3 thus allows about 0.15 beyond an anchor, and it also catches a
    // blade drifting sideways.
    EXPECT_LE(glm::distance(saw.sawBlade->GetPosition(), left) + glm::distance(saw.sawBlade->GetPosition(), right),
              glm::distance(left, right) + 0.3f);
  }
  // Ten seconds of updates must have brought the blade within turning distance of both ends.
  EXPECT_LE(nearestLeft, 0.2f);
  EXPECT_LE(nearestRight, 0.2f);
}

TEST_F(TrapsTest, ATimedThornFloorIsUpForItsUpTimeThenDownForItsDownTime) {
  auto& thorns = BuildTrap<game::QB_TrapThorn>("Obstacle:ThornTime");
  thorns.timeActiveTrap = 2.0f;
  thorns.timeDeactiveTrap = 1.0f;
  thorns.ShowThorn();  // starting over with these times
  const float step = 0.25f;
  // Sixteen quarter seconds cover one cycle of 2 s up and 1 s down and the start of the next. A
  // quarter is exact in binary, so the changes at 2.0 and 3.0 are met without rounding.
  for (int i = 0; i < 16; ++i) {
    const float t = step * static_cast<float>(i);
    const bool up = t < 2.0f || t >= 3.0f;
    // Checked before the update, so t is the time already passed: up for i 0 to 7, down for 8 to
    // 11, up again from 12.
    EXPECT_EQ(thorns.isShowThorn, up) << "at " << t << " s";
    thorns.OnUpdate(step);
  }
  // DeActiveTrap is for switched floors only.
  const bool before = thorns.isShowThorn;
  thorns.DeActiveTrap();
  EXPECT_EQ(thorns.isShowThorn, before);
  EXPECT_TRUE(thorns.isActive);
}

TEST_F(TrapsTest, AStaticThornFloorIgnoresTheSwitchCall) {
  auto& thorns = BuildTrap<game::QB_TrapThorn>("Obstacle:ThornStatic");
  Steps(10);
  thorns.DeActiveTrap();
  // Five seconds in one step would be long enough to lower the timed floor of the test above, but
  // a static one has to stay up.
  thorns.OnUpdate(5.0f);
  EXPECT_TRUE(thorns.isShowThorn);
  EXPECT_TRUE(thorns.isActive);
}

TEST_F(TrapsTest, ASwitchedThornFloorGoesDownForGoodWhenTheCrowdRunsOverItsSwitch) {
  auto& thorns = BuildTrap<game::QB_TrapThorn>("Obstacle:ThornControl");
  Steps(10);
  ASSERT_TRUE(thorns.isShowThorn);
  // The switch is part of the trap's own template, so it is looked up among the trap's children.
  auto* off = thorns.GetNode().GetComponentInChildren<game::QB_DisableTrapController>(true);
  ASSERT_NE(off, nullptr);
  // The crowd's runner is enough: any collider throws the switch.
  scene.groupMoving.GetNode().SetPosition(off->GetNode().GetPosition());
  Steps(10);
  EXPECT_FALSE(thorns.isActive);
  EXPECT_FALSE(thorns.isShowThorn);
  // A long update after the switch shows that no timer raises the spikes again.
  thorns.OnUpdate(5.0f);
  EXPECT_FALSE(thorns.isShowThorn);
  for (engine::Node* row : thorns.thorns) EXPECT_FLOAT_EQ(row->GetLocalPosition().y, game::QB_TrapThorn::kLoweredHeight);
  // A soldier walking through the lowered spikes is unhurt.
  game::QB_CharacterController& soldier = Soldier();
  PutInto(soldier, *thorns.thorns[1]);
  const glm::vec3 on = soldier.GetNode().GetPosition();
  // PutInto takes its height from the lowered row, so the soldier is set back to road level at the
  // same x and z, as if walking across.
  soldier.GetNode().SetPosition({on.x, 0.0f, on.z});
  Steps(2);
  EXPECT_FLOAT_EQ(soldier.hp, 1000.0f);
}

// A trap that only counts how often it is switched off.
class CountingTrap : public game::QB_TrapBase {
 public:
  int switchedOff = 0;
  void DeActiveTrap() override { ++switchedOff; }
};

TEST_F(TrapsTest, ATrapSwitchTouchedTwiceSwitchesItsTrapOffOnce) {
  // The switch is put together by hand so that it can point at a CountingTrap; the fields trap and
  // collider have to be filled in here because no template does it.
  engine::Node& node = world->CreateNode("Switch");
  node.SetPosition({0.0f, 0.0f, 100.0f});
  auto& trap = node.AddComponent<CountingTrap>();
  auto& zone = node.AddComponent<engine::BoxCollider>(glm::vec3(2.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  zone.SetTrigger(true);
  auto& off = node.AddComponent<game::QB_DisableTrapController>();
  off.trap = &trap;
  off.collider = &zone;
  game::QB_CharacterController& first = Soldier();
  game::QB_CharacterController& second = Soldier();
  first.GetNode().SetPosition({0.0f, 0.0f, 100.0f});
  Steps(1);
  second.GetNode().SetPosition({0.3f, 0.0f, 100.0f});
  // The first soldier leaves while the second enters, so that its return below is a new contact.
  // That makes three entries for one switch-off.
  first.GetNode().SetPosition({0.0f, 0.0f, 0.0f});
  Steps(1);
  first.GetNode().SetPosition({0.0f, 0.0f, 100.0f});
  Steps(1);
  EXPECT_EQ(trap.switchedOff, 1);
}

TEST_F(TrapsTest, TheFirstCharacterIntoTheBallsZoneReleasesItUnhurtAndTheBallThenHitsEveryFrame) {
  auto& ball = BuildTrap<game::QB_BallTrap>("Obstacle:BallRoll");
  ASSERT_FALSE(ball.rootMoveForward->IsActiveSelf()) << "no ball before release";
  game::QB_CharacterController& first = Soldier();
  // The zone that releases the ball is separate from the ball, so entering it must cost nothing.
  PutInto(first, *ball.Trigger);
  Steps(1);
  EXPECT_FLOAT_EQ(first.hp, 1000.0f);
  EXPECT_TRUE(ball.isActive);
  EXPECT_TRUE(ball.rootMoveForward->IsActiveSelf());
  EXPECT_FALSE(ball.Trigger->IsActiveSelf());

  // It rolls toward the crowd coming in (the anchor's forward).
  const glm::vec3 start = ball.Ball->GetPosition();
  const engine::Node& anchor = level->levelObjectAnchors[kTrapCell]->GetNode();
  // No physics steps here, so the change of position can only come from the trap's own update.
  for (int i = 0; i < 6; ++i) level->OnUpdate();
  // Only the sign matters: a positive product means that the ball moved along the anchor's
  // forward.
  EXPECT_GT(glm::dot(ball.Ball->GetPosition() - start, anchor.Forward()), 0.0f);

  // A soldier inside the ball's reach loses 100 on every frame it stays there.
  game::QB_CharacterController& inside = Soldier();
  game::QB_CharacterController& outside = Soldier();
  const glm::vec3 at = ball.Ball->GetPosition();
  // One unit beyond the contact radius to the side; subtracting the ball's height puts the soldier
  // on the road.
  outside.GetNode().SetPosition(at + glm::vec3(ball.contactRadius + 1.0f, -at.y, 0.0f));
  inside.GetNode().SetPosition({at.x, 0.0f, at.z});
  Steps(1);
  // Read after the step, as that step may already have cost hit points.
  const float before = inside.hp;
  ball.moveSpeed = 0.0f;  // held in place for the count
  // Three updates with the ball standing still take 3 x 100; unlike a blade, the ball needs no new
  // entry to hurt again.
  for (int i = 0; i < 3; ++i) ball.OnUpdate(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(inside.hp, before - 300.0f);
  EXPECT_FLOAT_EQ(outside.hp, 1000.0f);
}

TEST_F(TrapsTest, ABombExplodesOnceAndHitsAtMostFiftyCharacters) {
  auto& bomb = BuildTrap<game::QB_TrapBomb>("Obstacle:BombStatic");
  const glm::vec3 at = bomb.bomb->GetPosition();
  std::vector<game::QB_CharacterController*> crowd;
  for (int i = 0; i < 60; ++i) {
    // Spreads the crowd in a ring: each soldier is turned 0.4 radians further and the radius
    // cycles through 1.3, 1.38, 1.46, 1.54 and 1.62.
    const float a = 0.4f * static_cast<float>(i);
    const float r = 1.3f + 0.4f * static_cast<float>(i % 5) / 5.0f;  // outside the trigger, inside the blast
    crowd.push_back(&Soldier(1000.0f, at + glm::vec3(std::cos(a) * r, 0.0f, std::sin(a) * r)));
    crowd.back()->PauseRigibody(true);  // packed this tight they would push each other onto the mine
  }
  // Waits 20 units away with its height at 0, so that the moment of the explosion is chosen by the
  // test.
  game::QB_CharacterController& trigger = Soldier(1000.0f, {at.x + 20.0f, 0.0f, at.z});
  Steps(1);
  EXPECT_TRUE(bomb.isActive) << "characters near it do not set it off; a touch does";
  trigger.GetNode().SetPosition(at);
  Steps(1);
  EXPECT_FALSE(bomb.isActive);
  // 61 characters are close enough, the one who touched the bomb included, but only 50 may lose
  // hit points. The touching soldier is counted as well, since which ones are picked is not fixed.
  int hit = 0;
  for (game::QB_CharacterController* soldier : crowd) hit += soldier->hp < 1000.0f ? 1 : 0;
  hit += trigger.hp < 1000.0f ? 1 : 0;
  EXPECT_EQ(hit, 50);
  EXPECT_EQ(bomb.HitCount(), 50);
  EXPECT_EQ(world->GetPools().CountSpawned("BombExplosion"), 1u);
  Steps(1);
  // The pointer to the bomb's node is cleared once the bomb is gone, which is why its position was
  // copied at the start.
  EXPECT_EQ(bomb.bomb, nullptr);
  // Gone: nothing more happens.
  trigger.GetNode().SetPosition(at + glm::vec3(0.0f, 0.0f, 30.0f));
  Steps(1);
  trigger.GetNode().SetPosition(at);
  Steps(1);
  // A second blast would bring a soldier down to 800, so 900 or more shows that nobody was hit
  // twice.
  for (game::QB_CharacterController* soldier : crowd) EXPECT_GE(soldier->hp, 900.0f);
}

TEST_F(TrapsTest, AMovingBombShuttlesStartingLeftAndAStaticOneStays) {
  auto& still = BuildTrap<game::QB_TrapBomb>("Obstacle:BombStatic");
  const glm::vec3 rest = still.bomb->GetPosition();
  for (int i = 0; i < 30; ++i) level->OnUpdate();
  // Exact equality is meant: a static bomb's position must not be written with even a slightly
  // different value.
  EXPECT_EQ(still.bomb->GetPosition(), rest);
  scene.levelManager.ManualReset();
  Steps(1);
  auto& moving = BuildTrap<game::QB_TrapBomb>("Obstacle:BombMoving");
  const glm::vec3 left = moving.shuttle.limitLeft->GetPosition();
  const float start = glm::distance(moving.bomb->GetPosition(), left);
  // A single tenth of a second is enough to show the direction: the distance to the left anchor
  // must shrink.
  moving.OnUpdate(0.1f);
  EXPECT_LT(glm::distance(moving.bomb->GetPosition(), left), start);
}

TEST_F(TrapsTest, TheFlapButtonWorksOnceAndTheHoleDropsOnlyLiveEnemiesUntilItCloses) {
  auto& flaps = BuildTrap<game::QB_TrapEnemyPlatformPush>("Obstacle:PlatformPush");
  EXPECT_FALSE(level->levelObjectAnchors[kTrapCell]->Road()->IsActiveSelf()) << "the trap replaces the road piece";
  ASSERT_NE(flaps.ButtonPush, nullptr);
  ASSERT_FALSE(flaps.HoleCollider->IsActiveSelf());
  int presses = 0;
  // The original callback is kept and called from the wrapper, so the flaps still open while
  // presses are counted. It has to be swapped before anyone steps on the button.
  auto open = flaps.ButtonPush->OnPlayerEnter;
  flaps.ButtonPush->OnPlayerEnter = [&presses, open] {
    ++presses;
    open();
  };

  game::QB_CharacterController& first = Soldier();
  PutInto(first, flaps.ButtonPush->GetNode());
  Steps(1);
  game::QB_CharacterController& second = Soldier();
  PutInto(second, flaps.ButtonPush->GetNode());
  Steps(1);
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(flaps.HoleCollider->IsActiveSelf());

  game::QB_CharacterController& enemy = Enemy();
  game::QB_CharacterController& dead = Enemy();
  // Set directly, so the character counts as dead but its body is still there to enter the hole.
  dead.hp = 0.0f;
  game::QB_CharacterController& soldier = Soldier();
  PutInto(dead, *flaps.HoleCollider);
  PutInto(soldier, *flaps.HoleCollider);
  Steps(1);
  // The live enemy goes in a step after the other two, when they have already been in the hole
  // without falling.
  PutInto(enemy, *flaps.HoleCollider);
  Steps(1);
  EXPECT_TRUE(enemy.IsDropDown());
  EXPECT_FALSE(dead.IsDropDown()) << "dead characters are ignored";
  EXPECT_FALSE(soldier.IsDropDown()) << "the crowd runs over the hole";
  // The fallen enemy dies once it is deep down and leaves the enemy list.
  ASSERT_NE(std::find(scene.manager.listEnemy.begin(), scene.manager.listEnemy.end(), &enemy),
            scene.manager.listEnemy.end());
  // The test itself advances the fall after each step. The cap of 120 rounds ends the loop if the
  // enemy does not die.
  for (int i = 0; i < 120 && !enemy.IsDead(); ++i) {
    Steps(1);
    enemy.UpdateDropDown();
  }
  EXPECT_TRUE(enemy.IsDead());
  // A margin of one unit, because the fall moves in steps and the death is noticed at one of them.
  EXPECT_LT(enemy.GetNode().GetPosition().y, game::QB_CharacterController::kFallDeathDepth + 1.0f);
  EXPECT_EQ(std::find(scene.manager.listEnemy.begin(), scene.manager.listEnemy.end(), &enemy),
            scene.manager.listEnemy.end());

  // After its time the hole closes; enemies coming later do not fall.
  Steps(static_cast<int>(flaps.TIME_LIFE * 60.0f) + 30);
  EXPECT_FALSE(flaps.IsActive());
  EXPECT_FALSE(flaps.HoleCollider->IsActiveSelf());
  game::QB_CharacterController& late = Enemy();
  PutInto(late, *flaps.HoleCollider);
  Steps(2);
  EXPECT_FALSE(late.IsDropDown());
}

TEST_F(TrapsTest, ADropPlatformDropsEveryLiveCharacterAndIgnoresTheDead) {
  auto& platform = BuildTrap<game::QB_TrapPlatform>("Obstacle:PlatformStatic");
  EXPECT_FALSE(level->levelObjectAnchors[kTrapCell]->Road()->IsActiveSelf());
  game::QB_CharacterController& soldier = Soldier(3.0f);
  game::QB_CharacterController& enemy = Enemy();
  game::QB_CharacterController& dead = Soldier(0.0f);
  // Places the three side by side at -0.8, 0 and 0.8 so that their bodies do not push each other
  // off the platform.
  float side = -0.8f;
  for (auto* unit : {&soldier, &enemy, &dead}) {
    PutInto(*unit, *platform.platform);
    unit->GetNode().SetPosition(unit->GetNode().GetPosition() + glm::vec3(side, 0.0f, 0.0f));
    side += 0.8f;
  }
  Steps(1);
  EXPECT_TRUE(soldier.IsDropDown());
  EXPECT_TRUE(enemy.IsDropDown());
  EXPECT_FALSE(dead.IsDropDown());
  // The soldier must be listed once, however many contacts the platform reports, or its fall would
  // be handled twice.
  EXPECT_EQ(std::count(scene.manager.listDropDownCharacters.begin(), scene.manager.listDropDownCharacters.end(), &soldier),
            1);
}

TEST_F(TrapsTest, TurretsFireOnlyOnceTheirButtonIsPressed) {
  auto& turrets = BuildTrap<game::QB_TrapEnemyBulletPush>("Obstacle:TurretPush");
  ASSERT_NE(turrets.gunLeft01, nullptr) << "guns from the table's GT1";
  // Two seconds with the button untouched show that the turrets do not start by themselves.
  for (int i = 0; i < 120; ++i) {
    level->OnUpdate();
    Steps(1);
  }
  EXPECT_FALSE(turrets.IsActiveTrap());
  EXPECT_EQ(world->GetPools().CountSpawned("BulletTrap"), 0u);
  game::QB_CharacterController& soldier = Soldier();
  PutInto(soldier, turrets.ButtonPush->GetNode());
  Steps(1);
  EXPECT_TRUE(turrets.IsActiveTrap());
  for (int i = 0; i < 60; ++i) {
    level->OnUpdate();
    Steps(1);
  }
  // Only asks for some bullet within a second, so the rate of fire can change without breaking the
  // test.
  EXPECT_GT(world->GetPools().CountSpawned("BulletTrap"), 0u);
}

// Adds a kill count to the trap fixture. The number at the end of a bridge's text is how many
// jumpers it gets: "C01-5" brings five. They appear over time, so most tests take 30 steps first,
// then put a unit into the trigger to set them off.
class BridgeTest : public TrapsTest {
 protected:
  game::QB_BridgeEnemyJumpController& BuildBridge(const std::string& text) {
    auto& bridge = BuildTrap<game::QB_BridgeEnemyJumpController>(text);
    // Subscribes on the first build only; a second subscription would count each kill twice.
    if (!countingKills) {
      game::GameEvents::Of(*world).Subscribe<game::events::EnemyKilled>([this](const auto&) { ++kills; });
      countingKills = true;
    }
    return bridge;
  }
  engine::Node& Trigger(game::QB_BridgeEnemyJumpController& bridge) {
    return *bridge.GetNode().Find("Trigger");
  }
  int kills = 0;
  bool countingKills = false;
};

TEST_F(BridgeTest, AUnitBeforeAnyJumperIsThereLeavesTheBridgeArmed) {
  auto& bridge = BuildBridge("ObsBridge01:C01-0");
  game::QB_CharacterController& soldier = Soldier();
  PutInto(soldier, Trigger(bridge));
  Steps(1);
  // With no jumper to send, the trigger must not be used up.
  EXPECT_TRUE(bridge.isActive);
  EXPECT_FALSE(bridge.GroupEnemy->CanJump());
}

TEST_F(BridgeTest, EveryJumperLandsOnTheTriggeringUnitsXAndDiesAndEachCountsAsAKill) {
  auto& bridge = BuildBridge("ObsBridge01:C01-5");
  Steps(30);
  ASSERT_EQ(bridge.GroupEnemy->listEnemy.size(), 5u);
  // A copy, because the group's own list empties as the jumpers die.
  const std::vector<game::QB_EnemyBridgeController*> jumpers = bridge.GroupEnemy->listEnemy;
  for (auto* jumper : jumpers) {
    EXPECT_FLOAT_EQ(jumper->hp, 3.0f) << "the unit row is not applied";
    EXPECT_NE(std::find(scene.manager.listEnemy.begin(), scene.manager.listEnemy.end(), jumper),
              scene.manager.listEnemy.end());
  }
  // Jumpers come down on this soldier's x and hurt what they land on, so it gets enough hit points
  // to outlive them all.
  game::QB_CharacterController& soldier = Soldier(1e6f);
  PutInto(soldier, Trigger(bridge));
  // Moved 1.7 off the middle of the trigger, so that landing on the unit's x differs from landing
  // on the trigger's.
  soldier.GetNode().SetPosition(soldier.GetNode().GetPosition() + glm::vec3(1.7f, 0.0f, 0.0f));
  const glm::vec3 target = soldier.GetNode().GetPosition();
  Steps(1);
  EXPECT_FALSE(bridge.isActive);
  // Only x follows the unit; z comes from a fixed point of the bridge.
  const float landingZ = bridge.GroupEnemy->targetZPoint->GetPosition().z;
  for (auto* jumper : jumpers) {
    EXPECT_TRUE(jumper->isJumped);
    EXPECT_NEAR(jumper->landing.x, target.x, 1e-3f);
    EXPECT_NEAR(jumper->landing.z, landingZ, 1e-4f);
  }
  // Just before the end of the fall they are nearly there.
  const int frames = static_cast<int>((jumpers[0]->TIME_JUMP_UP + jumpers[0]->TIME_DROP_DOWN) * 60.0f);
  // One step of the flight has already run above, so this stops just short of the landing, while
  // the jumpers are still alive to be read.
  Steps(frames - 3);
  for (auto* jumper : jumpers) EXPECT_LT(glm::distance(jumper->GetNode().GetPosition(), jumper->landing), 0.5f);
  Steps(30);
  EXPECT_EQ(kills, 5);
  EXPECT_TRUE(bridge.GroupEnemy->listEnemy.empty());
  EXPECT_EQ(scene.manager.listEnemy.size(), 0u);
  // Fired once: later units change nothing.
  PutInto(soldier, Trigger(bridge));
  Steps(2);
  EXPECT_FALSE(bridge.isActive);
}

TEST_F(BridgeTest, JumpersAnimateReadyLeapAndFallWhileTheirDeathLeavesTheFightAtOnce) {
  auto& bridge = BuildBridge("ObsBridge01:C01-2");
  Steps(30);
  ASSERT_EQ(bridge.GroupEnemy->listEnemy.size(), 2u);
  game::QB_EnemyBridgeController* jumper = bridge.GroupEnemy->listEnemy.front();
  ASSERT_NE(jumper->mAnimator, nullptr);
  EXPECT_EQ(jumper->mAnimator->PlayingAnimation(), "Ready");
  engine::Node* model = jumper->GetNode().Find("Model");
  engine::Node* arm = jumper->GetNode().Find("Model/ArmL");
  ASSERT_NE(model, nullptr);
  ASSERT_NE(arm, nullptr);
  // A copy of the rotation, to compare with the one nine steps later.
  const glm::quat waiting = arm->GetLocalRotation();
  Steps(9);
  EXPECT_GT(engine::Angle(waiting, arm->GetLocalRotation()), 1.0f) << "it moves while it waits";

  game::QB_CharacterController& runner = Soldier(1e6f);
  PutInto(runner, Trigger(bridge));
  Steps(1);
  ASSERT_TRUE(jumper->isJumped);
  EXPECT_EQ(jumper->mAnimator->PlayingAnimation(), "Jump");
  // Until the landing blow it is in the fight; on that very frame it is out.
  int frames = 1;
  while (frames < 120 && !jumper->IsDead()) {
    EXPECT_NE(std::find(scene.manager.listEnemy.begin(), scene.manager.listEnemy.end(), jumper),
              scene.manager.listEnemy.end());
    Steps(1);
    ++frames;
  }
  ASSERT_TRUE(jumper->IsDead());
  // Rounded rather than cut, since a float product just below a whole number would lose a frame.
  const int flight = static_cast<int>(std::lround((jumper->TIME_JUMP_UP + jumper->TIME_DROP_DOWN) * 60.0f));
  EXPECT_GE(frames, flight);
  // Two frames of tolerance for the steps at which the jump starts and the landing is noticed.
  EXPECT_LE(frames, flight + 2) << "it dies on landing";
  EXPECT_EQ(std::find(scene.manager.listEnemy.begin(), scene.manager.listEnemy.end(), jumper),
            scene.manager.listEnemy.end());
  EXPECT_FALSE(jumper->collider->IsEnabled()) << "nothing meets the body any more";
  EXPECT_EQ(jumper->mAnimator->PlayingAnimation(), "Dead");
  // The fall plays on the body the crowd runs past: flat on its back, then gone.
  Steps(30);
  EXPECT_NEAR(engine::Angle(engine::Euler(-90.0f, 0.0f, 0.0f), model->GetLocalRotation()), 0.0f, 1.0f);
  // Counts the bodies still under the bridge, which is separate from listEnemy: a dead jumper
  // leaves that list at once but stays visible.
  auto bodies = [&bridge] { return bridge.GetNode().GetComponentsInChildren<game::QB_EnemyBridgeController>(true).size(); };
  EXPECT_EQ(bodies(), 2u);
  // Together with the 30 steps above this makes 70 after the death, past the second that a body
  // stays.
  Steps(40);
  EXPECT_EQ(bodies(), 0u) << "both bodies go a second after they died";
}

TEST_F(BridgeTest, AJumperKilledInFlightTakesNoLandingDamageAndASoldierItLandsOnDies) {
  auto& bridge = BuildBridge("ObsBridge02:C01-3");
  Steps(30);
  ASSERT_EQ(bridge.GroupEnemy->listEnemy.size(), 3u);
  game::QB_EnemyBridgeController* early = bridge.GroupEnemy->listEnemy.front();
  game::QB_CharacterController& runner = Soldier(1e6f);
  PutInto(runner, Trigger(bridge));
  Steps(1);
  // A soldier waiting on the landing spot.
  game::QB_CharacterController& victim = Soldier(3.0f, early->landing);
  Steps(10);
  // Ten steps into the flight, so this jumper dies in the air.
  early->TakeDamage(100.0f);  // what a soldier's touch deals
  EXPECT_TRUE(early->IsDead());
  EXPECT_EQ(kills, 1);
  Steps(90);
  // The early kill plus two landings make 3; landing damage counted for the dead one as well would
  // make 4.
  EXPECT_EQ(kills, 3) << "each jumper counts once";
  EXPECT_TRUE(victim.IsDead()) << "hit by a jumper coming down";
}

TEST_F(BridgeTest, JumpersAppearHalfAUnitBehindTheSpawnPointOrAheadOfItOnABonusLevel) {
  for (const char* type : {"Normal", "Bonus"}) {
    SCOPED_TRACE(type);
    level = &Build({.type = type, .cells = {{0, "Start"}, {kTrapCell, "ObsBridge01:C01-1"}, {20, "End"}}});
    ASSERT_EQ(level->allObstacles.size(), 1u);
    auto& bridge = dynamic_cast<game::QB_BridgeEnemyJumpController&>(*level->allObstacles.front());
    // No step runs between the build and this check, so the position read below is where the
    // jumper was put, not where it walked to.
    ASSERT_EQ(bridge.GroupEnemy->listEnemy.size(), 1u) << "the first one comes at once";
    const engine::Node& spawn = *bridge.spawnPoint;
    const glm::vec3 offset = bridge.GroupEnemy->listEnemy.front()->GetNode().GetPosition() - spawn.GetPosition();
    // The sign tells the side: negative is behind the spawn point and positive ahead of it.
    const float along = glm::dot(offset, spawn.Forward());
    EXPECT_NEAR(along, std::string(type) == "Bonus" ? 0.5f : -0.5f, 0.021f);
    // Sideways the jumper may stand up to 0.2 off the spawn point, so only the bound is checked.
    EXPECT_LE(std::abs(glm::dot(offset, spawn.Right())), 0.2f + 1e-4f);
    scene.levelManager.ManualReset();
    Steps(1);
  }
}

TEST_F(BridgeTest, IdleJumpersSteerTowardTheGroupAtHalfTheirSpeed) {
  auto& bridge = BuildBridge("ObsBridge01:C01-1");
  scene.manager.SpeedMultiplier = 2.0f;
  Steps(2);
  ASSERT_EQ(bridge.GroupEnemy->listEnemy.size(), 1u);
  game::QB_EnemyBridgeController* jumper = bridge.GroupEnemy->listEnemy.front();
  jumper->SetSpeed(3.0f);
  // Two units to the side, so that there is a direction to steer in.
  jumper->GetNode().SetPosition(bridge.GroupEnemy->GetNode().GetPosition() + glm::vec3(2.0f, 0.0f, 0.0f));
  bridge.OnUpdate(1.0f / 60.0f);
  // Speed 3 times the multiplier 2, halved, gives 3. The velocity is read straight after the
  // update, before a physics step can change it.
  EXPECT_NEAR(glm::length(jumper->GetRigidbody()->GetVelocity()), 3.0f, 1e-4f);
}

}  // namespace
