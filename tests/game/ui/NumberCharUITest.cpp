/*
 * Checks the number label that floats by a crowd, first alone and then driven by the game manager.
 * The first fixture builds a label with a real camera and calls SetData and EnableUI directly,
 * reading back the text, plate colour, size and rotation. The second hooks a label to the
 * manager's anchor and changes the crowd through the manager, so the label must follow without
 * being set by the test.
 */
#include "game/ui/QB_NumberCharUI.h"
#include "game/tables/GameTables.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/tables/TeamColor.h"
#include "tests/game/core/FlowFixture.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Vector4;
using game::QB_NumberCharUI;

constexpr Vector4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Vector4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};

class NumberCharUITest : public testsupport::WorldFixture {
 protected:
  // The initializers depend on each other: the camera needs its node and the label needs the
  // camera. They run in the order the members are declared, so that order must stay.
  NumberCharUITest()
      : cameraNode(world->CreateNode("Camera")),
        camera(cameraNode.AddComponent<engine::Camera>()),
        label(QB_NumberCharUI::Build(world->CreateNode("UIShowNumberChar"), &camera)) {}

  const std::string& Shown() const { return label.txtNumberChar->text; }
  Vector4 Plate() const { return label.bgNumberChar->color; }

  engine::Node& cameraNode;
  engine::Camera& camera;
  QB_NumberCharUI& label;
};

TEST_F(NumberCharUITest, SetDataWithAColourStoresTheIdAndPaintsThePlate) {
  label.SetData(3, kRed, 12);
  EXPECT_EQ(Shown(), "12");
  EXPECT_EQ(Plate(), kRed);
  EXPECT_EQ(label.ID(), 3);
  // The digits stay white on any plate, so they read on every team colour.
  EXPECT_EQ(label.txtNumberChar->color, Vector4(1.0f));
  label.SetData(1, kGreen, 4);
  EXPECT_EQ(Shown(), "4");
  EXPECT_EQ(Plate(), kGreen);
  EXPECT_EQ(label.ID(), 1);
}

TEST_F(NumberCharUITest, SetDataWithANumberOnlyKeepsColourAndId) {
  label.SetData(3, kRed, 12);
  label.SetData(5);
  EXPECT_EQ(Shown(), "5");
  EXPECT_EQ(Plate(), kRed);
  EXPECT_EQ(label.ID(), 3);
}

TEST_F(NumberCharUITest, ThePlateGrowsWithTheDigits) {
  label.SetData(7);
  const float one = label.bgNumberChar->size.x;
  // Three digits against one, so the plate must be wider for 150 than for 7.
  label.SetData(150);
  const float three = label.bgNumberChar->size.x;
  EXPECT_GT(three, one);
  // The rim stays a border around the plate.
  EXPECT_GT(label.rimNumberChar->size.x, three);
  EXPECT_GT(label.rimNumberChar->size.y, label.bgNumberChar->size.y);
}

TEST_F(NumberCharUITest, EnableUIShowsAndHidesTheLabel) {
  label.EnableUI(false);
  EXPECT_FALSE(label.txtNumberChar->IsActiveAndEnabled());
  EXPECT_FALSE(label.bgNumberChar->IsActiveAndEnabled());
  label.EnableUI(true);
  EXPECT_TRUE(label.txtNumberChar->IsActiveAndEnabled());
  EXPECT_TRUE(label.bgNumberChar->IsActiveAndEnabled());
}

TEST_F(NumberCharUITest, TheLabelTurnsToFaceTheCamera) {
  cameraNode.SetLocalEulerAngles({50.0f, 20.0f, 0.0f});
  world->Step();
  auto facing = [this] {
    const engine::Quaternion a = label.uiShowCharRoot->GetRotation();
    const engine::Quaternion b = cameraNode.GetRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is 1 for equal rotations, and 0.9999 allows a difference of about 1.6 degrees.
    return std::abs(glm::dot(a, b)) > 0.9999f;
  };
  EXPECT_TRUE(facing());
  // A second pose shows that the label keeps following the camera and was not just turned once.
  cameraNode.SetLocalEulerAngles({30.0f, -40.0f, 0.0f});
  world->Step();
  EXPECT_TRUE(facing());
}

// The game manager keeps its crowd label in step with the roster and colour.
class CrowdLabelFlowTest : public flowtest::FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    engine::Node& anchor = world->CreateNode("UIShowNumberChar");
    // No camera is passed, since these tests do not look at the label's rotation.
    label = &QB_NumberCharUI::Build(anchor, nullptr);
    manager->uiShowNumberChar = &anchor;
    // Two known team colours, so that ChangeColor(1) below must give a green plate and the id 1.
    game::GameTables::Of(*world).tables.teamColors = {{0, kRed}, {1, kGreen}};
  }
  QB_NumberCharUI* label = nullptr;
};

TEST_F(CrowdLabelFlowTest, TheLabelFollowsTheCrowdSizeAndColour) {
  EnterPlaying(3);
  world->Step();
  EXPECT_EQ(label->txtNumberChar->text, "3");
  EXPECT_TRUE(label->uiShowCharRoot->IsActiveInHierarchy());

  manager->ChangeColor(1);
  EXPECT_EQ(label->bgNumberChar->color, kGreen);
  EXPECT_EQ(label->ID(), 1);

  // Three soldiers plus two make the 5 expected after the steps.
  manager->AddMoreCharacter(game::ItemType::Add, 2);
  Steps(3);
  EXPECT_EQ(label->txtNumberChar->text, "5");

  // The death is forced by hand: health goes to zero first, then CheckDead acts on it, and the
  // crowd goes from 5 to 4.
  Soldier(0).hp = 0.0f;
  Soldier(0).CheckDead();
  world->Step();
  EXPECT_EQ(label->txtNumberChar->text, "4");
  EXPECT_EQ(label->bgNumberChar->color, kGreen);  // a count change keeps the colour
  EXPECT_EQ(label->ID(), 1);

  manager->BonusGame(engine::kZero);
  EXPECT_FALSE(label->uiShowCharRoot->IsActiveInHierarchy());  // hidden for the end fight
}

}  // namespace
