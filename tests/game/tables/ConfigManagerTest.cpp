#include "game/tables/ConfigManager.h"

#include "engine/assets/Assets.h"
#include "game/tables/MapsCollection.h"
#include "game/tables/ObstacleCollection.h"
#include "game/tables/ShippedTables.h"
#include "game/tables/UnitCollection.h"
#include "game/tables/UpgradeCollections.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// If MF_CONTENT_DIR is not set, the default content root stays in place.
engine::WorldOptions RepoContent() {
  engine::WorldOptions options = testsupport::QuietWorldOptions();
  if (const char* content = std::getenv("MF_CONTENT_DIR")) options.contentRoot = content;
  return options;
}

TEST(ConfigManagerTest, RegistersEveryShippedTableInOrderAndFillsItFromContent) {
  engine::World world(RepoContent());
  auto& manager = world.CreateNode("ConfigManager").AddComponent<game::ConfigManager>();
  EXPECT_EQ(game::ConfigManager::Instance(world), &manager);

  const auto shipped = game::ShippedTables();
  ASSERT_EQ(manager.listCofData.size(), shipped.size());
  // Position matters as well as presence: entry i must come from path i of ShippedTables.
  for (size_t i = 0; i < shipped.size(); ++i) {
    EXPECT_EQ(manager.listCofData[i].textAsset, shipped[i].path);
    ASSERT_NE(manager.listCofData[i].config, nullptr);
    // Registration is required for every table, but rows only where the content file exists, so
    // the test also passes without the content directory.
    if (world.GetAssets().Exists(shipped[i].path)) {
      EXPECT_GT(manager.listCofData[i].config->Count(), 0u) << shipped[i].path;
    }
  }
  EXPECT_NE(manager.GetConfig<game::MapsCollection>(), nullptr);
  EXPECT_NE(manager.GetConfig<game::UnitCollection>(), nullptr);
  EXPECT_NE(manager.GetConfig<game::UpgradeCharacterCollection>(), nullptr);
  EXPECT_NE(manager.GetConfig<game::UpgradeCoinsCollection>(), nullptr);
  EXPECT_NE(manager.GetConfig<game::UpgradeDamageCollection>(), nullptr);
  EXPECT_NE(manager.GetConfig<game::UpgradeRateOfFireCollection>(), nullptr);
  EXPECT_NE(manager.GetConfig<game::VanguardParamsGunsCollection>(), nullptr);
  EXPECT_NE(manager.GetConfig<game::ObstacleCollection>(), nullptr);
  EXPECT_EQ(manager.listCofData.front().CacheName(), "levels");
  EXPECT_FALSE(manager.isUsingCloud) << "start-up uses the shipped tables as they are";
}

TEST(ConfigManagerTest, ASecondManagerInTheSameWorldRemovesItself) {
  engine::World world(RepoContent());
  auto& first = world.CreateNode("A").AddComponent<game::ConfigManager>();
  world.CreateNode("B").AddComponent<game::ConfigManager>();
  // The first manager stays the instance, and by the end of this step the second one's whole node
  // is gone, not just its component.
  world.Step();
  EXPECT_EQ(game::ConfigManager::Instance(world), &first);
  EXPECT_EQ(world.Find("B"), nullptr);
}

}  // namespace
