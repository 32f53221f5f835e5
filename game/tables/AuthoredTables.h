#pragma once

#include "game/tables/BulletConfigCollection.h"
#include "game/tables/EnemyConfigCollection.h"
#include "game/tables/GunConfigCollection.h"
#include "game/tables/ObstacleConfigCollection.h"
#include "game/tables/QB_SkillCollection.h"
#include "game/tables/SkinConfig.h"
#include "game/tables/TeamColor.h"
#include "game/tables/ThemeData.h"

#include <string>
#include <string_view>
#include <vector>

// The tables that name templates rather than numbers. Templates and pools are
// referred to by name; the prefab factories register them under these names.
namespace game {

inline constexpr std::string_view kStartingGunID = "G03";
// The crowd's team colour at the start of a level: gate halves of this
// colour grow the crowd, the others shrink it.
inline constexpr std::string_view kCrowdColorName = "Blue";

// Template names, so the tables and the factories agree.
std::string GunItemPrefabName(std::string_view gunId);                 // "GunItem_G03"
std::string ObstaclePrefabName(std::string_view obstacleId);           // "Obstacle_SawSlide"
std::string RoadPiecePrefabName(int themeId, std::string_view piece);  // "Road_1_Straight"

struct AuthoredTables {
  EnemyConfigCollection enemyConfigs;
  BulletConfigCollection bulletConfigs;
  GunConfigCollection gunConfigs;
  ObstacleConfigCollection obstacleConfigs;
  QB_SkillCollection skills;
  ThemeData themes;
  std::vector<SkinConfig> skins;
  std::vector<TeamColor> teamColors;  // the six, in name order
};

EnemyConfigCollection MakeEnemyConfigs();
BulletConfigCollection MakeBulletConfigs();
GunConfigCollection MakeGunConfigs();
ObstacleConfigCollection MakeObstacleConfigs();
QB_SkillCollection MakeSkills();
ThemeData MakeThemes();
std::vector<SkinConfig> MakeSkins();
std::vector<TeamColor> MakeTeamColors();

AuthoredTables MakeAuthoredTables();

}  // namespace game
