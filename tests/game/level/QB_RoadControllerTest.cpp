/*
 * Checks that picking a theme on a road piece shows that theme's decoration set, hides the other
 * one and scatters the shown set's props at random. MakeSet builds a set with its root under the
 * piece and its props under the root, and the test then reads back the active flags and angles.
 */
#include "engine/core/Node.h"
#include "game/level/QB_RoadController.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class QB_RoadControllerTest : public testsupport::WorldFixture {
 protected:
  game::Decord MakeSet(engine::Node& piece, int theme, int props) {
    game::Decord set;
    set.ThemeID = theme;
    set.Root = &world->CreateNode("Set" + std::to_string(theme), &piece);
    for (int i = 0; i < props; ++i) {
      engine::Node& prop = world->CreateNode("Prop", set.Root);
      // A yaw of 45 is neither of the accepted results (0 or 90), so a shown prop that was never
      // turned fails, while 10 and 20 must come through unchanged.
      prop.SetLocalEulerAngles({10.0f, 45.0f, 20.0f});
      set.DecordTransforms.push_back(&prop);
    }
    return set;
  }
};

TEST_F(QB_RoadControllerTest, OnlyTheThemesDecorationShowsWithItsPropsDrawnAtRandom) {
  engine::Node& piece = world->CreateNode("Piece");
  auto& road = piece.AddComponent<game::QB_RoadController>();
  road.Decords.push_back(MakeSet(piece, 1, 200));
  road.Decords.push_back(MakeSet(piece, 2, 200));
  road.RandomEnvironment(2);

  EXPECT_FALSE(road.Decords[0].Root->IsActiveSelf());
  EXPECT_TRUE(road.Decords[1].Root->IsActiveSelf());
  int shown = 0;
  int turned = 0;
  for (engine::Node* prop : road.Decords[1].DecordTransforms) {
    if (!prop->IsActiveSelf()) continue;
    ++shown;
    const glm::vec3 euler = prop->GetLocalEulerAngles();
    EXPECT_NEAR(euler.x, 10.0f, 1e-3f);
    EXPECT_NEAR(euler.z, 20.0f, 1e-3f);
    const bool ninety = std::abs(euler.y - 90.0f) < 1e-3f;
    EXPECT_TRUE(ninety || std::abs(euler.y) < 1e-3f) << euler.y;
    if (ninety) ++turned;
  }
  // Even odds each: about half of 200 show, about half of those turn.
  EXPECT_GT(shown, 60);
  // For 200 fair draws the standard deviation is about 7, so these bounds sit more than five
  // deviations from 100.
  EXPECT_LT(shown, 140);
  EXPECT_GT(turned, shown / 4);
  EXPECT_LT(turned, shown * 3 / 4);
  // The other theme's props were not touched.
  for (engine::Node* prop : road.Decords[0].DecordTransforms) EXPECT_TRUE(prop->IsActiveSelf());
}

}  // namespace
