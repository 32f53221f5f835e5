/*
 * Checks how a count becomes positions: concentric rings from BuildCircleLayers, and the line and
 * block layouts of the two Neutral functions. Results are compared with fixed numbers, with a
 * tolerance for computed floats; the layouts' y is not checked.
 */
#include "game/level/CircleLayerInfo.h"
#include "game/level/QB_LevelController.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<int> RingNumbers(int number) {
  std::vector<game::CircleLayerInfo> layers;
  game::BuildCircleLayers(number, layers);
  std::vector<int> numbers;
  for (const game::CircleLayerInfo& ring : layers) numbers.push_back(ring.Number);
  return numbers;
}

TEST(CircleLayerInfoTest, RingsFillOutwardAndSpreadTheRestOverTheOuterRings) {
  struct Case {
    int number;
    std::vector<int> rings;
  };
  const Case cases[] = {
      {0, {}},
      {6, {0, 6}},
      {17, {0, 6, 11}},
      {20, {0, 8, 12}},  // 3 left over go to rings 2, 1, 1
      {7, {0, 7}},       // one ring to spread over: it takes the rest
      {34, {0, 6, 11, 17}},
      {3, {0, 3}},  // too few for a ring: they share the first real one
  };
  // The counts must add up to the input, so none is lost or doubled. For 20, rings of 6 and 11
  // hold 17, and the remaining 3 bring them to 8 and 12.
  for (const Case& c : cases) {
    const std::vector<int> rings = RingNumbers(c.number);
    EXPECT_EQ(rings, c.rings) << c.number;
    EXPECT_EQ(std::accumulate(rings.begin(), rings.end(), 0), c.number) << c.number;
  }
}

TEST(CircleLayerInfoTest, RingsStepOutwardWithEvenAngles) {
  std::vector<game::CircleLayerInfo> layers;
  game::BuildCircleLayers(20, layers);
  ASSERT_EQ(layers.size(), 3u);
  const float radii[] = {0.1f, 0.7f, 1.3f};
  for (size_t i = 0; i < layers.size(); ++i) {
    EXPECT_NEAR(layers[i].Radius, radii[i], 1e-5f);
    EXPECT_EQ(layers[i].Layer, 0);
    EXPECT_EQ(layers[i].Angle, 0.0f);
  }
  // The angle step is a full circle divided by the ring's final count, leftovers included: 8 and
  // 12 here, not 6 and 11.
  EXPECT_NEAR(layers[1].Radians, 6.2831855f / 8.0f, 1e-6f);
  EXPECT_NEAR(layers[2].Radians, 6.2831855f / 12.0f, 1e-6f);
}

TEST(NeutralLayoutTest, LinesFillColumnByColumnWithTheRestInOneMoreRow) {
  struct Case {
    int number;
    std::vector<glm::vec3> positions;
  };
  // A width of 8 is divided by the number of columns: 8/3 apart for three, 4 apart for two. For 7,
  // 7 / 3 gives 2 full rows, and the one left over opens the row at z 4.
  const float x3 = 8.0f / 3.0f;
  const Case cases[] = {
      {7, {{x3, 0, 0}, {x3, 0, 2}, {0, 0, 0}, {0, 0, 2}, {-x3, 0, 0}, {-x3, 0, 2}, {x3, 0, 4}}},
      {2, {{2, 0, 0}, {-2, 0, 0}}},
      {1, {{0, 0, 0}}},
      {5, {{x3, 0, 0}, {0, 0, 0}, {-x3, 0, 0}, {x3, 0, 2}, {0, 0, 2}}},
      {0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<glm::vec3> got = game::NeutralLinePositions(c.number);
    ASSERT_EQ(got.size(), c.positions.size()) << c.number;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.positions[i].x, 1e-4f) << c.number << " #" << i;
      EXPECT_NEAR(got[i].z, c.positions[i].z, 1e-4f) << c.number << " #" << i;
    }
  }
}

TEST(NeutralLayoutTest, BlocksStartFromTheSameOffsetOnBothAxes) {
  const std::vector<glm::vec3> got = game::NeutralRectPositions(3, 2);
  // z changes fastest, in steps of 0.7, while x steps by 0.6. Both start at -0.9, which is half of
  // 3 * 0.6, so z gets no offset from its own count of 2.
  const std::vector<glm::vec3> expected = {{-0.9f, 0, -0.9f}, {-0.9f, 0, -0.2f}, {-0.3f, 0, -0.9f},
                                           {-0.3f, 0, -0.2f}, {0.3f, 0, -0.9f},  {0.3f, 0, -0.2f}};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-5f) << i;
    EXPECT_NEAR(got[i].z, expected[i].z, 1e-5f) << i;
  }
}

}  // namespace
