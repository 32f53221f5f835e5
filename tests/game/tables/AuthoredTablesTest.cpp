// The authored tables: what the templates and screens will be looked up by.
#include "game/tables/AuthoredTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The position in the list, the ID and the place of the name in kTeamColorNames must agree, since
// the lookup by name and the stored ID are both compared with the same index.
TEST(AuthoredTablesTest, SixTeamColoursInNameOrder) {
  const game::AuthoredTables tables = game::MakeAuthoredTables();
  ASSERT_EQ(tables.teamColors.size(), game::kTeamColorNames.size());
  // Red, green and blue are joined into one text, so two equal colours would collapse into one
  // entry and the final count would fall below six.
  std::set<std::string> distinct;
  for (size_t i = 0; i < tables.teamColors.size(); ++i) {
    EXPECT_EQ(tables.teamColors[i].ID, static_cast<int>(i));
    EXPECT_EQ(game::TeamColorByName(tables.teamColors, game::kTeamColorNames[i]).ID, static_cast<int>(i));
    const engine::Vector4 c = tables.teamColors[i].Color;
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    distinct.insert(std::to_string(c.r) + std::to_string(c.g) + std::to_string(c.b));
  }
  EXPECT_EQ(distinct.size(), 6u);
  const engine::Vector4 red = tables.teamColors[0].Color;
  // The margin of 0.4 makes sure the first entry is clearly red and not, say, a yellow with nearly
  // as much green.
  EXPECT_GT(red.r, red.g + 0.4f) << "entry 0 is red";
}

TEST(AuthoredTablesTest, LookupsByIdFindTheirTemplates) {
  const game::AuthoredTables tables = game::MakeAuthoredTables();
  // The starting gun must exist and be free, because the player has it before anything is
  // unlocked.
  const game::GunConfig* pistol = tables.gunConfigs.GetConfigByID(game::kStartingGunID);
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(pistol->gunItemPrefab, "GunItem_G03");
  EXPECT_EQ(pistol->unlockType, game::UnlockType::Free);
  EXPECT_EQ(tables.gunConfigs.GetConfigByID("G99"), nullptr);

  std::set<int> progression;
  for (const game::GunConfig& gun : tables.gunConfigs.records) {
    if (gun.unlockType == game::UnlockType::Progression) progression.insert(gun.progressionIndex);
  }
  // The set has to hold something before begin() and rbegin() are dereferenced.
  ASSERT_FALSE(progression.empty());
  EXPECT_EQ(*progression.begin(), 0) << "the bar starts at index 0";
  // Indices 0, 1 and 3 would make a set of three whose last value is 3 instead of 2, so a gap
  // fails here.
  EXPECT_EQ(*progression.rbegin(), static_cast<int>(progression.size()) - 1) << "no gaps, no repeats";

  ASSERT_NE(tables.bulletConfigs.GetConfigByID("Pistol"), nullptr);
  EXPECT_EQ(tables.bulletConfigs.GetConfigByID("Pistol")->ObjectPool, "BulletPistol");
  ASSERT_NE(tables.obstacleConfigs.GetConfigByID("SawSlide"), nullptr);
  EXPECT_EQ(tables.obstacleConfigs.GetConfigByID("SawSlide")->prefab, "Obstacle_SawSlide");
  ASSERT_NE(tables.themes.GetThemeByID(2), nullptr);
  EXPECT_EQ(tables.themes.GetThemeByID(2)->leftForkPiece, "Road_2_ForkLeft");
  EXPECT_EQ(tables.themes.GetThemeByID(9), nullptr);

  const game::QB_SkillConfig* slam = tables.skills.GetSkill("BossSlam");
  ASSERT_NE(slam, nullptr);
  EXPECT_GT(slam->SkillLifeTime(), 0.0f);
  for (const game::SkillEmissionConfig& emission : slam->SkillEmissions()) {
    EXPECT_LE(emission.SkillEmissionDelay, slam->SkillLifeTime()) << "every emission happens within its cycle";
  }
  // Skill names are matched with their letter case.
  EXPECT_EQ(tables.skills.GetSkill("bossslam"), nullptr);
}

TEST(AuthoredTablesTest, EveryUnitCodeHasAnEnemyConfig) {
  const game::AuthoredTables tables = game::MakeAuthoredTables();
  for (std::string_view code : game::EnemyConfigCollection::kUnitCodes) {
    // A code is completed with a digit to look like a unit id. A code added to kUnitCodes without
    // a matching config fails here with the code in the message.
    const game::EnemyConfig* config = tables.enemyConfigs.GetEnemyConfig(std::string(code) + "1");
    ASSERT_NE(config, nullptr) << code;
    EXPECT_FALSE(config->poolName.empty());
  }
  EXPECT_EQ(tables.enemyConfigs.GetEnemyConfig("N01")->poolName, "BarrelTrap");
  EXPECT_EQ(tables.enemyConfigs.GetEnemyConfig("C01")->poolName, "EnemySoldier");
}

}  // namespace
