/*
 * Builds the road, fork, level-template and effect prefabs in a test world and checks the nodes
 * and references that come out. The fixture registers the prefabs for each test, and Make turns a
 * name into a placed instance whose components are then read straight off the node. Road pieces
 * are looked up by the names held in the theme table, so a theme naming an unregistered piece
 * fails here. The effects go through the pools instead, and game time has to pass before their
 * result is checked.
 */
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/pool/PoolManager.h"
#include "game/tables/GameTables.h"
#include "game/content/GamePrefabs.h"
#include "game/content/LevelPrefabs.h"
#include "game/level/QB_CurzePoint.h"
#include "game/level/QB_ForkRoadController.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LevelPrefabsTest : public testsupport::WorldFixture {
 protected:
  LevelPrefabsTest() { game::RegisterGamePrefabs(*world); }

  engine::Node& Make(const std::string& name) {
    const engine::Prefab* prefab = world->GetPrefabs().Find(name);
    // ASSERT macros return void, so a function with a result has to use EXPECT; the streamed name
    // tells which lookup failed.
    EXPECT_NE(prefab, nullptr) << name;
    return world->Instantiate(*prefab);
  }
};

TEST_F(LevelPrefabsTest, EveryThemeHasItsThreePiecesEachWithOneTriggerAnchorOnItsRoad) {
  for (const game::ThemeItem& theme : game::MakeThemes().Themes) {
    for (const std::string& name : {theme.straightPiece, theme.leftForkPiece, theme.rightForkPiece}) {
      engine::Node& piece = Make(name);
      auto* road = piece.GetComponent<game::QB_RoadController>();
      ASSERT_NE(road, nullptr) << name;
      // Asserted rather than expected, because the next line indexes element 0.
      ASSERT_EQ(road->GetListAnchor().size(), 1u) << name;
      game::QB_LevelObjectAnchor& anchor = *road->GetListAnchor()[0];
      ASSERT_NE(anchor.Road(), nullptr);
      // The road reference has to point inside this very instance, not at a node of another piece.
      EXPECT_TRUE(anchor.Road()->IsChildOf(piece));
      auto* trigger = anchor.GetNode().GetComponent<engine::Collider>();
      ASSERT_NE(trigger, nullptr);
      EXPECT_TRUE(trigger->IsTrigger());
      // Anchors face back at the crowd coming up the road.
      EXPECT_NEAR(anchor.GetNode().Forward().z, -1.0f, 1e-4f);
      ASSERT_EQ(road->Decords.size(), 1u);
      // Ties the decoration back to the theme row the piece was named in, so a piece built with
      // another theme's set fails.
      EXPECT_EQ(road->Decords[0].ThemeID, theme.ID);
      EXPECT_FALSE(road->Decords[0].DecordTransforms.empty());
    }
  }
}

TEST_F(LevelPrefabsTest, ForksTurnTheirWayOneCellOnWithACurveBetweenTheirMarkers) {
  // The sign lets one check serve both turns: a left exit at x = -3 gives -3 * -1 = 3, a right
  // exit at x = 3 gives 3 * 1 = 3, and both must be above 0.
  for (const auto& [name, sign] : {std::pair{game::RoadPiecePrefabName(1, "ForkLeft"), -1.0f},
                                   std::pair{game::RoadPiecePrefabName(2, "ForkRight"), 1.0f}}) {
    engine::Node& piece = Make(name);
    auto* fork = piece.GetComponent<game::QB_ForkRoadController>();
    ASSERT_NE(fork, nullptr);
    ASSERT_NE(fork->ExitPoint(), nullptr);
    const glm::vec3 exit = fork->ExitPoint()->GetPosition();
    // The length is measured from the world origin, so this holds only while Make leaves the piece
    // there.
    EXPECT_NEAR(glm::length(exit), game::kLevelCellLength, 1e-4f);
    EXPECT_GT(exit.x * sign, 0.0f) << name;
    // The dot product of two unit vectors is 1 only when they point the same way, so the exit must
    // face straight along the line from the origin to itself.
    EXPECT_NEAR(glm::dot(glm::normalize(exit), fork->ExitPoint()->Forward()), 1.0f, 1e-4f);

    engine::Node* begin = nullptr;
    engine::Node* end = nullptr;
    // Both markers carry the same component, so only the tag tells them apart; a missing one
    // leaves its pointer null for the asserts below.
    for (auto* marker : piece.GetComponentsInChildren<game::QB_CurzePoint>()) {
      if (marker->GetNode().CompareTag("CurzePointBegin")) begin = &marker->GetNode();
      if (marker->GetNode().CompareTag("CurzePointEnd")) end = &marker->GetNode();
    }
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(begin->GetComponent<game::QB_CurzePoint>()->EndPoint(), end);
    EXPECT_TRUE(begin->GetComponent<engine::Collider>()->IsTrigger());
    EXPECT_NEAR(glm::dot(end->Forward(), fork->ExitPoint()->Forward()), 1.0f, 1e-4f);
  }
}

TEST_F(LevelPrefabsTest, TheLevelTemplateHoldsStartFinishAndArena) {
  engine::Node& level = Make(std::string(game::kLevelTemplatePrefab));
  auto* controller = level.GetComponent<game::QB_LevelController>();
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(controller->spawnPoint, nullptr);
  ASSERT_NE(controller->endPoint, nullptr);
  for (const char* child : {"Finish", "Wall", "Wall1"}) EXPECT_NE(controller->endPoint->Find(child), nullptr) << child;
  EXPECT_NE(controller->gunConfigs, nullptr);
  EXPECT_NE(controller->EnemyConfigs, nullptr);
  ASSERT_NE(controller->themes, nullptr);
  EXPECT_NE(controller->themes->GetThemeByID(1), nullptr);
  EXPECT_NE(controller->obstacleConfigs, nullptr);
  EXPECT_NE(controller->stepRoot, nullptr);
  EXPECT_FLOAT_EQ(controller->roadWidth, 8.0f);
}

TEST_F(LevelPrefabsTest, PooledEffectsGoBackToTheirPoolWhenSpent) {
  for (std::string_view name : {game::kEffectHitPrefab, game::kFloorInkPrefab, game::kBombExplosionPrefab}) {
    // The pool is created with a count of 0, so the single idle object expected at the end can
    // only be the one spawned here.
    world->GetPools().CreatePool(std::string(name), *world->GetPrefabs().Find(name), 0);
    ASSERT_NE(world->GetPools().Spawn(name, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), nullptr);
    EXPECT_EQ(world->GetPools().CountSpawned(name), 1u);
  }
  // Three seconds have to outlast all three effects; one made to live longer would still count as
  // spawned below.
  Simulate(3.0f);
  for (std::string_view name : {game::kEffectHitPrefab, game::kFloorInkPrefab, game::kBombExplosionPrefab}) {
    EXPECT_EQ(world->GetPools().CountSpawned(name), 0u) << name;
    // One idle object shows that the effect was handed back; a destroyed one would leave both
    // counts at 0.
    EXPECT_EQ(world->GetPools().CountIdle(name), 1u) << name;
  }
}

}  // namespace
