/*
 * Checks a gate whose two halves add to, multiply or shrink the crowd that runs through. MakeGate
 * places the prefab as a level does and Init lays it out from a row, after which tests either run
 * a real crowd through it or raise the trigger by hand. The side of the divider on which the
 * player enters picks the half, and the half's colour against the crowd's decides between gain and
 * loss. A gate can be used once: isActive drops and the entered half is hidden. A second path,
 * with a QB_GateComponent on a half, reports that half directly and pays no heed to colour.
 */
#include "game/units/QB_GateController.h"

#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "tests/game/units/UnitsFixture.h"

#include <gtest/gtest.h>

namespace unitstest {
namespace {

using engine::Vector3;
using game::ItemType;

// Builds a row from the values the gate tests vary. Fields not set here keep their defaults.
game::GateMasterData Row(float leftSize, ItemType leftType, int leftNumber, const char* leftColor, ItemType rightType,
                         int rightNumber, const char* rightColor) {
  game::GateMasterData row;
  row.LeftSize = leftSize;
  row.LeftType = leftType;
  row.LeftNumber = leftNumber;
  row.ColorNameLeft = leftColor;
  row.RightType = rightType;
  row.RightNumber = rightNumber;
  row.ColorNameRight = rightColor;
  return row;
}

class GateFixture : public UnitsFixture {
 protected:
  game::QB_GateController& MakeGate(const game::GateMasterData& row, Vector3 at = {0.0f, 0.0f, 8.0f}) {
    // Placed the way the level places it: turned like its anchor, which faces back at the crowd.
    engine::Node& node =
        world->Instantiate(*world->GetPrefabs().Find(game::kGatePrefab), at, engine::Euler(0.0f, 180.0f, 0.0f));
    auto& gate = *node.GetComponentInChildren<game::QB_GateController>();
    gate.Init(row);
    return gate;
  }

  // The crowd runs with its anchor at world x = anchorWorldX, as a player would steer it.
  void Run(float seconds, float anchorWorldX) {
    // Init puts the anchor back in the middle, so the anchor has to be moved after it.
    runner->Init(false);
    runner->CenterOfFormation()->SetPosition({anchorWorldX, 0.0f, runner->GetNode().GetPosition().z});
    Simulate(seconds, [&] {
      const float dt = world->GetTime().FixedStep();
      // The runner carries the anchor forward first, then the soldiers steer toward where it now
      // is.
      runner->UpdateGroupMove(dt);
      // The roster is read afresh in each frame, so soldiers a gate adds or takes away during the
      // run are accounted for.
      for (size_t i = 0; i < manager->listCharacters.size(); ++i) {
        manager->listCharacters[i]->UpdateGroupToLocalCenter();
      }
    });
  }

  void Crowd(int count, float anchorWorldX) {
    for (int i = 0; i < count; ++i) {
      // Rows of three, 0.3 apart: soldier 4 stands at anchorWorldX + 0.3 and z = 0.3.
      manager->CreateCharacter({anchorWorldX + 0.3f * static_cast<float>(i % 3), 0.0f, 0.3f * static_cast<float>(i / 3)}, true);
    }
    // Move sets the speed that steering uses, and that speed depends on the manager's multiplier.
    for (auto* soldier : manager->listCharacters) soldier->Move();
  }
};

class QB_GateControllerTest : public GateFixture {};

TEST_F(QB_GateControllerTest, LayoutSplitsTheWidthAtTheLeftShare) {
  game::QB_GateController& gate = MakeGate(Row(0.25f, ItemType::Add, 10, "Blue", ItemType::Mul, 3, "Red"));
  // The gate is 8 wide, from -4 to 4, so a share of 0.25 puts the divider at -4 + 2 = -2. The left
  // half is then 2 wide around -3 and the right half 6 wide around 1.
  EXPECT_NEAR(gate.colMid->GetLocalPosition().x, -2.0f, 1e-5f);
  engine::Node& left = gate.glassLeft->GetNode();
  engine::Node& right = gate.glassRight->GetNode();
  EXPECT_NEAR(left.GetLocalPosition().x, -3.0f, 1e-5f);
  EXPECT_NEAR(left.GetLocalScale().x, 2.0f, 1e-5f);
  EXPECT_NEAR(right.GetLocalPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(right.GetLocalScale().x, 6.0f, 1e-5f);
  EXPECT_EQ(gate.textLeft->GetNode().GetLocalPosition(), left.GetLocalPosition());
  EXPECT_EQ(gate.textRight->GetNode().GetLocalPosition(), right.GetLocalPosition());
  EXPECT_EQ(gate.textLeft->text, "+10");
  EXPECT_EQ(gate.textRight->text, "\u00D73");
  EXPECT_TRUE(gate.isActive);
}

TEST_F(QB_GateControllerTest, FullLeftShareHidesTheRightHalf) {
  game::QB_GateController& gate = MakeGate(Row(1.0f, ItemType::Add, 4, "Blue", ItemType::Add, 9, "Blue"));
  EXPECT_FALSE(gate.textRight->GetNode().IsActiveSelf());
  EXPECT_TRUE(gate.textLeft->GetNode().IsActiveSelf());
  // With the divider at the right edge, 4, no width remains for the right half.
  EXPECT_EQ(gate.glassRight->GetNode().GetLocalScale().x, 0.0f);
  EXPECT_NEAR(gate.colMid->GetLocalPosition().x, 4.0f, 1e-5f);
}

TEST_F(QB_GateControllerTest, LabelsUseThePlusAndMultiplicationSigns) {
  struct Case {
    ItemType type;
    int number;
    const char* text;
  };
  for (const Case& c : {Case{ItemType::Add, 10, "+10"}, Case{ItemType::Add, 0, "+0"}, Case{ItemType::Mul, 3, "\u00D73"},
                        Case{ItemType::Mul, 12, "\u00D712"}}) {
    EXPECT_EQ(game::QB_GateController::LabelText(c.type, c.number), c.text);
  }
}

TEST_F(QB_GateControllerTest, HalvesTakeTheirTeamColoursAndUnknownNamesAreRed) {
  // Colour names are matched with their case: "Green" finds entry 3, while "green" is unknown and
  // falls back to entry 0.
  game::QB_GateController& gate = MakeGate(Row(0.5f, ItemType::Add, 1, "Green", ItemType::Add, 1, "green"));
  EXPECT_EQ(gate.leftColor.ID, 3);
  EXPECT_EQ(gate.rightColor.ID, 0);
  EXPECT_EQ(gate.glassLeft->color, tables.teamColors[3].Color);
  EXPECT_EQ(gate.glassRight->color, tables.teamColors[0].Color);
  const engine::Vector4 glass = gate.glassLeftMesh->PropertyBlock().GetColor(engine::ShaderProperty::BaseColor);
  // The glass takes the red, green and blue of the team colour, with its own alpha of 0.5.
  EXPECT_EQ(glass, engine::Vector4(engine::Vector3(tables.teamColors[3].Color), 0.5f));
  EXPECT_EQ(gate.teamColor.size(), 6u);
  // ManualReset empties the colour list that Init filled and closes the gate, so Init is needed
  // before it can be used again.
  gate.ManualReset();
  EXPECT_TRUE(gate.teamColor.empty());
  EXPECT_FALSE(gate.isActive);
}

struct GateRun {
  const char* name;
  game::GateMasterData row;
  float anchorWorldX;  // where the crowd runs through
  int crowd;
  // Expected size of the crowd after the run, counted from the manager's roster.
  int after;
  // The entered half disappears and the other one must stay, so this also says on which side the
  // crowd went through.
  bool leftHidden;
};

class QB_GateRunTest : public GateFixture, public ::testing::WithParamInterface<GateRun> {};

TEST_P(QB_GateRunTest, CrowdRunningThroughAppliesTheEnteredHalfOnce) {
  const GateRun& run = GetParam();
  game::QB_GateController& gate = MakeGate(run.row);
  Crowd(run.crowd, run.anchorWorldX);
  // The runner covers 10 units per second, so two seconds carry the crowd well past the gate at z
  // = 8.
  Run(2.0f, run.anchorWorldX);
  EXPECT_EQ(manager->CountCurrentChars(), run.after);
  EXPECT_FALSE(gate.isActive);
  EXPECT_EQ(gate.glassLeft->GetNode().IsActiveSelf(), !run.leftHidden);
  EXPECT_EQ(gate.glassRight->GetNode().IsActiveSelf(), run.leftHidden);
  // A gate that takes the last soldier also ends the game.
  if (run.after == 0) {
    EXPECT_TRUE(manager->EndGame);
  }
}

// The crowd is blue. Its own colour gives 3 + 5 = 8 or 4 x 3 = 12. Another colour takes away: "+2"
// leaves 5 - 2 = 3, "x2" takes 4 / 2 and leaves 2, and "x1" takes 4 / 1 and leaves nobody. The
// case names become parts of test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Halves, QB_GateRunTest,
    ::testing::Values(
        GateRun{"PlusOfTheCrowdColour", Row(0.5f, ItemType::Add, 5, "Blue", ItemType::Mul, 2, "Red"), -2.0f, 3, 8, true},
        GateRun{"TimesOfTheCrowdColour", Row(0.5f, ItemType::Add, 5, "Red", ItemType::Mul, 3, "Blue"), 2.0f, 4, 12, false},
        GateRun{"TimesOfAnotherColour", Row(0.5f, ItemType::Add, 5, "Blue", ItemType::Mul, 2, "Red"), 2.0f, 4, 2, false},
        GateRun{"PlusOfAnotherColour", Row(0.3f, ItemType::Add, 2, "Yellow", ItemType::Add, 9, "Blue"), -3.0f, 5, 3, true},
        GateRun{"TimesOneOfAnotherColourTakesTheWholeCrowd", Row(0.5f, ItemType::Mul, 1, "Red", ItemType::Add, 5, "Blue"),
                -2.0f, 4, 0, true},
        GateRun{"TimesOneOfTheCrowdColourAddsNobody", Row(0.5f, ItemType::Mul, 1, "Blue", ItemType::Add, 5, "Red"),
                -2.0f, 4, 4, true},
        GateRun{"PlusZeroOfAnotherColourStillUsesTheGate", Row(0.5f, ItemType::Add, 0, "Red", ItemType::Add, 5, "Blue"),
                -2.0f, 4, 4, true}),
    [](const ::testing::TestParamInfo<GateRun>& info) { return std::string(info.param.name); });

// The root was placed with a half turn, yet the controller's node ends up unturned in the world,
// so the prefab adds a half turn of its own below the root.
TEST_F(QB_GateControllerTest, PlacedGateFacesTheOncomingCrowd) {
  game::QB_GateController& gate = MakeGate(Row(0.5f, ItemType::Add, 3, "Blue", ItemType::Add, 7, "Blue"));
  // A camera behind the crowd looks along +z, which is how 3D text reads: the
  // gate stands in the world unturned, its left half on the player's left.
  EXPECT_LT(engine::Angle(gate.GetNode().GetRotation(), engine::kIdentityRotation), 0.01f);
  EXPECT_LT(gate.colLeft->GetPosition().x, gate.colRight->GetPosition().x);
}

TEST_F(QB_GateControllerTest, DividerDecidesInTheGatesOwnFrameWhenTheRoadTurnsRound) {
  // A bonus road turns the anchors round once more: the gate's left half then lies at world +x.
  engine::Node& node = world->Instantiate(*world->GetPrefabs().Find(game::kGatePrefab), {0.0f, 0.0f, 8.0f},
                                          engine::kIdentityRotation);
  auto& gate = *node.GetComponentInChildren<game::QB_GateController>();
  gate.Init(Row(0.5f, ItemType::Add, 3, "Blue", ItemType::Add, 7, "Blue"));
  // One soldier is there from the start. The left half's +3 makes four, whereas the right half
  // would have made eight.
  NewSoldier();
  // At world x = 2 the player is on the gate's left side, because this gate is turned round. A
  // decision made on world x would pick the wrong half.
  engine::Node& player = Marker("Player", {2.0f, 0.0f, 8.0f});
  gate.OnTriggerEnter(ColliderOf(player));
  EXPECT_FALSE(gate.glassLeft->GetNode().IsActiveSelf());
  Steps(5);
  EXPECT_EQ(manager->CountCurrentChars(), 1 + 3);
}

TEST_F(QB_GateControllerTest, OnlyPlayersOpenTheGate) {
  game::QB_GateController& gate = MakeGate(Row(0.5f, ItemType::Add, 3, "Blue", ItemType::Add, 7, "Blue"));
  gate.OnTriggerEnter(ColliderOf(Marker("Enemy", {0.0f, 0.0f, 8.0f})));
  EXPECT_TRUE(gate.isActive);
}

TEST_F(QB_GateControllerTest, PerHalfTriggerGrowsWhateverTheColourAndSinksTheGate) {
  game::QB_GateController& gate = MakeGate(Row(0.5f, ItemType::Add, 2, "Red", ItemType::Add, 6, "Red"));
  engine::Node& half = world->CreateNode("HalfRight", &gate.GetNode());
  half.AddComponent<engine::BoxCollider>().SetTrigger(true);
  auto& component = half.AddComponent<game::QB_GateComponent>();
  component.gateType = game::GateType::Right;
  // Switched off here to show that the second Init turns on the components in listGate.
  component.isActive = false;
  gate.listGate.push_back(&component);
  gate.Init(Row(0.5f, ItemType::Add, 2, "Red", ItemType::Add, 6, "Red"));
  EXPECT_TRUE(component.isActive);
  NewSoldier();

  engine::Node& player = Marker("Player", {1.0f, 0.0f, 8.0f});
  component.OnTriggerEnter(ColliderOf(player));
  // The second touch must add nothing: the crowd ends at 1 + 6 = 7, not 13. Both halves are red,
  // so the growth also shows that colour plays no part on this path.
  component.OnTriggerEnter(ColliderOf(player));
  EXPECT_FALSE(component.isActive);
  EXPECT_FALSE(gate.isActive);
  EXPECT_FALSE(gate.glassRight->GetNode().IsActiveSelf());
  EXPECT_TRUE(gate.glassLeft->GetNode().IsActiveSelf());
  gate.OnTriggerEnter(ColliderOf(player));  // the whole-gate path finds it used
  // Long enough for the gate to finish sinking to y = -5.
  Simulate(3.1f);
  EXPECT_EQ(manager->CountCurrentChars(), 1 + 6);
  EXPECT_NEAR(gate.GetNode().GetLocalPosition().y, -5.0f, 1e-4f);
}

TEST_F(QB_GateControllerTest, GateComponentReportsItsHalfOnceAndOnlyToPlayers) {
  engine::Node& node = Marker("Gate");
  auto& component = node.AddComponent<game::QB_GateComponent>();
  std::vector<game::GateType> hits;
  component.RegisterEvent([&](game::GateType type) { hits.push_back(type); });
  component.gateType = game::GateType::Left;
  // A touch by an enemy must not use up the component, or the player's touch below would go
  // unreported.
  component.OnTriggerEnter(ColliderOf(Marker("Enemy")));
  EXPECT_TRUE(hits.empty());
  component.OnTriggerEnter(ColliderOf(Marker("Player")));
  component.OnTriggerEnter(ColliderOf(Marker("Player")));
  // Asserted rather than expected, because the next line reads the first entry.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], game::GateType::Left);
}

}  // namespace
}  // namespace unitstest
