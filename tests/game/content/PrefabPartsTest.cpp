#include "game/content/PrefabParts.h"

#include "engine/render/Material.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using PrefabPartsTest = testsupport::WorldFixture;

// Materials are shared by name, and the first template to ask decides how
// one draws: asking again the same way gets the same material quietly; asking
// another way is a template fault, reported instead of depending on the order
// the templates were built in.
TEST_F(PrefabPartsTest, AMaterialNameKeepsTheWayItDrawsAndAConflictingAskIsReported) {
  engine::Material& shadow = game::prefab::Shade(*world, "Shadow", {0.0f, 0.0f, 0.0f, 0.35f});
  EXPECT_EQ(&game::prefab::Shade(*world, "Shadow", {0.0f, 0.0f, 0.0f, 0.35f}), &shadow);
  EXPECT_FALSE(log.Contains(engine::Severity::Error, "another surface"));

  engine::Material& again = game::prefab::Translucent(*world, "Shadow", {0.0f, 0.0f, 0.0f, 0.35f}, false);
  EXPECT_EQ(&again, &shadow);
  EXPECT_EQ(again.surface, engine::SurfaceType::Shade) << "the first ask decides";
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "Material Shadow is asked for with another surface"));
}

}  // namespace
