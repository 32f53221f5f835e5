/*
 * Builds levels from short lists of cells and checks where the road, anchors and objects end up in
 * the world. A level has 33 road pieces of 10 units: three before cell 0, then 30 slots, so cell k
 * uses road piece 3 + k and anchor k. Forks bend the road from their slot onwards, and cell
 * contents are placed relative to the anchor of their cell. Tests that build several levels in a
 * loop reset the manager and step once before the next build.
 */
#include "engine/core/Node.h"
#include "game/level/EndGameTrigger.h"
#include "game/level/QB_ForkRoadController.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "game/units/QB_GateController.h"
#include "game/units/QB_GunItem.h"
#include "tests/game/level/LevelSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using leveltest::Row;

class QB_LevelControllerTest : public leveltest::LevelSceneFixture {
 protected:
  // Counts direct children of the level only, so tagged nodes deeper in a placed object are not
  // included.
  int CountTagged(const game::QB_LevelController& level, std::string_view tag) {
    int count = 0;
    for (size_t i = 0; i < level.GetNode().GetChildCount(); ++i) {
      if (level.GetNode().GetChild(i)->CompareTag(tag)) ++count;
    }
    return count;
  }
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(QB_LevelControllerTest, AStraightLevelLays33PiecesAndAnchorsFromCellZero) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {20, "End"}}});
  ASSERT_EQ(level.roadPieces.size(), 33u);
  for (size_t i = 0; i < level.roadPieces.size(); ++i) {
    // The first piece lies at -30, piece 3 at cell zero, and the last one at -30 + 320 = 290.
    ExpectNear(level.roadPieces[i]->GetPosition(), {0.0f, 0.0f, -30.0f + 10.0f * static_cast<float>(i)});
  }
  ASSERT_EQ(level.levelObjectAnchors.size(), 30u);
  for (size_t k = 0; k < level.levelObjectAnchors.size(); ++k) {
    EXPECT_EQ(level.levelObjectAnchors[k]->anchorIndex, static_cast<int>(k));
    ExpectNear(level.levelObjectAnchors[k]->GetNode().GetPosition(), {0.0f, 0.0f, 10.0f * static_cast<float>(k)});
  }
  // The length includes the end cell itself: cells 0 to 20 are 21 slots of 10 units. The end point
  // is the position of cell 20, hence 200.
  EXPECT_FLOAT_EQ(level.TotalMapLength(), 210.0f);
  ExpectNear(level.EndPoint(), {0.0f, 0.0f, 200.0f});
  // The scene's end trigger sits on the finish, at its own height.
  const glm::vec3 trigger = scene.endGameTrigger.GetNode().GetPosition();
  EXPECT_NEAR(trigger.x, 0.0f, 1e-4f);
  EXPECT_NEAR(trigger.z, 200.0f, 1e-4f);
}

TEST_F(QB_LevelControllerTest, AForkReplacesItsSlotAndTheRoadGoesOnFromItsExit) {
  for (const char* direction : {"Fork:Left", "Fork:Right"}) {
    game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {12, direction}, {20, "End"}}});
    ASSERT_EQ(level.roadPieces.size(), 33u);
    // Piece 15 lies at -30 + 150 = 120, the same place a straight piece would take. The fork
    // changes only what follows it.
    engine::Node& forkPiece = *level.roadPieces[3 + 12];
    auto* fork = forkPiece.GetComponent<game::QB_ForkRoadController>();
    ASSERT_NE(fork, nullptr) << direction;
    ExpectNear(forkPiece.GetPosition(), {0.0f, 0.0f, 120.0f});
    ASSERT_NE(fork->ExitPoint(), nullptr);
    const glm::vec3 exit = fork->ExitPoint()->GetPosition();
    const glm::vec3 heading = fork->ExitPoint()->Forward();
    // Character 5 is the first letter after "Fork:", so the expected sign of the sideways heading
    // follows from the text.
    EXPECT_GT(heading.x * (direction[5] == 'R' ? 1.0f : -1.0f), 0.1f) << direction << ": the road turns its way";
    for (int slot = 13; slot < 30; ++slot) {
      // Slot 13 sits right on the fork's exit and slot 14 ten units further along the new heading,
      // so the road continues without a gap or overlap.
      const glm::vec3 expected = exit + heading * (10.0f * static_cast<float>(slot - 13));
      ExpectNear(level.roadPieces[static_cast<size_t>(3 + slot)]->GetPosition(), expected);
      ExpectNear(level.roadPieces[static_cast<size_t>(3 + slot)]->Forward(), heading);
    }
    EXPECT_EQ(level.levelObjectAnchors.size(), 30u);
    scene.levelManager.ManualReset();
    Steps(1);
  }
}

TEST_F(QB_LevelControllerTest, AForkOnCellZeroIsNeverLaid) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start_Fork:Left"}, {20, "End"}}});
  for (engine::Node* piece : level.roadPieces) EXPECT_EQ(piece->GetComponent<game::QB_ForkRoadController>(), nullptr);
  // The last piece is still at 290 on the straight line, so the fork text in cell 0 had no effect
  // on the road.
  ExpectNear(level.roadPieces.back()->GetPosition(), {0.0f, 0.0f, 290.0f});
}

TEST_F(QB_LevelControllerTest, ABonusLevelRunsBackwardsAndShowsTheFinishWithoutWalls) {
  game::QB_LevelController& level = Build({.type = "Bonus", .cells = {{0, "Start"}, {12, "End"}}});
  ASSERT_TRUE(level.IsLevelBonus());
  ASSERT_EQ(level.roadPieces.size(), 33u);
  for (size_t i = 0; i < level.roadPieces.size(); ++i) {
    // The road is mirrored along z: the lead-in starts at +30, cell 0 stays at the origin, and the
    // last piece is at 30 - 320 = -290. Each piece also faces -z, in the direction of travel.
    ExpectNear(level.roadPieces[i]->GetPosition(), {0.0f, 0.0f, 30.0f - 10.0f * static_cast<float>(i)});
    ExpectNear(level.roadPieces[i]->Forward(), {0.0f, 0.0f, -1.0f});
  }
  // The end piece holds both the finish and the arena walls; a bonus level switches between them
  // instead of using another object.
  ASSERT_NE(level.endPoint, nullptr);
  EXPECT_TRUE(level.endPoint->Find("Finish")->IsActiveSelf());
  EXPECT_FALSE(level.endPoint->Find("Wall")->IsActiveSelf());
  EXPECT_FALSE(level.endPoint->Find("Wall1")->IsActiveSelf());
}

TEST_F(QB_LevelControllerTest, ANormalLevelKeepsItsArenaWalls) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {12, "End"}}});
  EXPECT_TRUE(level.endPoint->Find("Wall")->IsActiveSelf());
  EXPECT_TRUE(level.endPoint->Find("Wall1")->IsActiveSelf());
}

TEST_F(QB_LevelControllerTest, GunsStandAcrossTheRoadByTheirPositionInCell) {
  struct Case {
    const char* cell;
    float offset;  // along the anchor's right direction
  };
  // The number after the last hyphen is a position from 0 to 1 across 8 units of road. The offset
  // is 4 - 8 * position, so 0.25 gives 2, 0.5 the centre and 1 gives -4.
  const Case cases[] = {{"Gun:G01-0.25", 2.0f}, {"Gun:G01-0.5", 0.0f}, {"Gun:G01-0", 4.0f}, {"Gun:G01-1", -4.0f}};
  for (const Case& c : cases) {
    game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {5, c.cell}, {20, "End"}}});
    ASSERT_EQ(level.allGuns.size(), 1u) << c.cell;
    const engine::Node& anchor = level.levelObjectAnchors[5]->GetNode();
    ExpectNear(level.allGuns[0]->GetNode().GetPosition(), anchor.GetPosition() + anchor.Right() * c.offset);
    EXPECT_EQ(level.allGuns[0]->id, "G01");
    scene.levelManager.ManualReset();
    Steps(1);
  }
}

TEST_F(QB_LevelControllerTest, GatesStandOnTheirAnchorsFacingTheCrowd) {
  // The first effect in a gate cell belongs to the left side and the second to the right, which
  // the type and number checks on the second gate rely on.
  game::QB_LevelController& level = Build(
      {.cells = {{0, "Start"}, {2, "Gate:0.5;Add-Blue-4;Add-Blue-2"}, {8, "Gate:0.5;Mul-Blue-2;Add-Red-3"}, {20, "End"}}});
  ASSERT_EQ(level.allGates.size(), 2u);
  ExpectNear(level.allGates[0]->GetNode().GetPosition(), {0.0f, 0.0f, 20.0f});
  ExpectNear(level.allGates[1]->GetNode().GetPosition(), {0.0f, 0.0f, 80.0f});
  // The placed gate object takes its anchor's heading (back at the incoming crowd).
  const engine::Node* placed = &level.allGates[0]->GetNode();
  while (placed->GetParent() != &level.GetNode()) placed = placed->GetParent();
  // The gate component may sit below the object that was placed, so the loop above climbs to the
  // direct child of the level, the node whose heading is set.
  ExpectNear(placed->Forward(), level.levelObjectAnchors[2]->GetNode().Forward());
  ExpectNear(placed->Forward(), {0.0f, 0.0f, -1.0f});
  EXPECT_EQ(level.allGates[1]->typeLeft, game::ItemType::Mul);
  EXPECT_EQ(level.allGates[1]->numberRight, 3);
}

TEST_F(QB_LevelControllerTest, NeutralLayoutsPlaceTheirOwnNumbersOnTheLevel) {
  game::QB_LevelController& level =
      Build({.cells = {{0, "Start"}, {3, "Neutral:7"}, {6, "NeutralRect:3-2"}, {9, "NeutralCircle:20"},
                       {12, "NeutralCircle:12"}, {20, "End"}}});
  // Each layout uses its own count: a line of 7, a rectangle of 3 * 2 = 6, and rings of 20 and 12,
  // together 45.
  EXPECT_EQ(CountTagged(level, "Neutral"), 7 + 6 + 20 + 12);
  // Rings stand around their own anchors.
  int aroundNine = 0;
  int aroundTwelve = 0;
  for (size_t i = 0; i < level.GetNode().GetChildCount(); ++i) {
    const engine::Node& child = *level.GetNode().GetChild(i);
    if (!child.CompareTag("Neutral")) continue;
    const float z = child.GetPosition().z;
    // Cells 9 and 12 have their anchors at 90 and 120. A window of 2 units on each side holds a
    // whole ring and keeps out the neutrals of the other cells.
    if (std::abs(z - 90.0f) < 2.0f) ++aroundNine;
    if (std::abs(z - 120.0f) < 2.0f) ++aroundTwelve;
  }
  EXPECT_EQ(aroundNine, 20);
  EXPECT_EQ(aroundTwelve, 12);
}

TEST_F(QB_LevelControllerTest, ANeutralLineStandsInTheAnchorsFrame) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {3, "Neutral:2"}, {20, "End"}}});
  const engine::Node& anchor = level.levelObjectAnchors[3]->GetNode();
  std::vector<glm::vec3> found;
  for (size_t i = 0; i < level.GetNode().GetChildCount(); ++i) {
    const engine::Node& child = *level.GetNode().GetChild(i);
    // Compares in the anchor's own frame, because the anchor faces back down the road and its
    // right is not the world's.
    if (child.CompareTag("Neutral")) found.push_back(anchor.InverseTransformPoint(child.GetPosition()));
  }
  ASSERT_EQ(found.size(), 2u);
  ExpectNear(found[0], {2.0f, 0.0f, 0.0f});
  ExpectNear(found[1], {-2.0f, 0.0f, 0.0f});
}

TEST_F(QB_LevelControllerTest, ContentErrorsSkipTheObjectWithALogLine) {
  // G99 has no configuration. Only that gun is left out, and the rest of the level, with all its
  // anchors, is still built.
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {4, "Gun:G99-0.5"}, {20, "End"}}});
  EXPECT_TRUE(level.allGuns.empty());
  EXPECT_TRUE(log.Contains("no gun config G99"));
  EXPECT_EQ(level.levelObjectAnchors.size(), 30u);
}

TEST_F(QB_LevelControllerTest, AStairOfThreeStepsClimbsOneUpAndOneAndAHalfOn) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {10, "End"}}});
  // The stair is requested separately after the build. It is placed from the end point, so the
  // level must exist first.
  level.CreateStep(3);
  ASSERT_EQ(level.allStep.size(), 3u);
  for (size_t i = 1; i < level.allStep.size(); ++i) {
    const glm::vec3 d = level.allStep[i]->GetPosition() - level.allStep[i - 1]->GetPosition();
    EXPECT_NEAR(d.y, 1.0f, 1e-4f);
    EXPECT_NEAR(d.z, 1.5f, 1e-4f);
  }
  // The end is in cell 10, at 100, so the first step stands at 120.
  EXPECT_NEAR(level.allStep[0]->GetPosition().z, level.EndPoint().z + 20.0f, 1e-4f);
}

}  // namespace
