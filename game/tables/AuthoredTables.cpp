/*
 * Builds the game's hand-written tables: the template, pool and icon names for enemies, bullets,
 * guns, obstacles, skills, themes and skins, plus the team colours. The Make functions do not
 * depend on each other and return fresh values, which MakeAuthoredTables gathers into one struct.
 * Many names are formed from an id and a fixed prefix, so changing either one here means changing
 * the matching template name as well.
 */
#include "game/tables/AuthoredTables.h"

namespace game {

std::string GunItemPrefabName(std::string_view gunId) { return "GunItem_" + std::string(gunId); }
std::string ObstaclePrefabName(std::string_view obstacleId) { return "Obstacle_" + std::string(obstacleId); }
// Theme 2 with ForkLeft gives Road_2_ForkLeft. The number is not padded.
std::string RoadPiecePrefabName(int themeId, std::string_view piece) {
  return "Road_" + std::to_string(themeId) + "_" + std::string(piece);
}

EnemyConfigCollection MakeEnemyConfigs() {
  // One config per unit code; the units table's ids carry exactly one code.
  EnemyConfigCollection configs;
  // Ninjas and giants share the letter S, so their codes need the digit too; a plain S would fit
  // both and break the one code per id rule.
  configs.EnemyConfigs = {
      {"C", "EnemySoldier", "EnemySoldier"},  // foot soldiers C01 … C04
      {"B", "EnemyBoss", "EnemyBoss"},        // bosses
      {"D", "EnemyBomb", "EnemyBomb"},        // bomb carriers
      {"S0", "EnemyNinja", "EnemyNinja"},     // ninjas
      {"S1", "EnemyGiant", "EnemyGiant"},     // slow, tough soldiers
      {"N", "BarrelTrap", "BarrelTrap"},      // barrels
      {"V", "TruckEnemy", "TruckEnemy"},      // trucks
  };
  return configs;
}

BulletConfigCollection MakeBulletConfigs() {
  BulletConfigCollection configs;
  for (std::string_view kind : {"Pistol", "Rifle", "Shotgun", "RPG", "Crossbow", "Shuriken", "Grenade", "Hatchet"}) {
    // Rifle gives the name BulletRifle, used for both remaining fields.
    const std::string pool = "Bullet" + std::string(kind);
    configs.records.push_back({std::string(kind), pool, pool});
  }
  // Added by hand because its name turns the words round: the loop would make BulletTrapBullet out
  // of TrapBullet.
  configs.records.push_back({"TrapBullet", "BulletTrap", "BulletTrap"});
  return configs;
}

GunConfigCollection MakeGunConfigs() {
  struct Entry {
    const char* id;
    const char* name;
    const char* description;
    // Runs from 0 to 6 without gaps in the rows below; the free pistol has -1 because it stands
    // outside the progression.
    int progressionIndex;
    UnlockType unlock;
  };
  // Inventory order: the free pistol first, then the progression order.
  const Entry entries[] = {
      {"G03", "Pistol", "A trusty sidearm. Every soldier starts with it.", -1, UnlockType::Free},
      {"G01", "Rifle", "Fast single shots down the road.", 0, UnlockType::Progression},
      {"G06", "Shuriken", "Throwing stars, quick and sharp.", 1, UnlockType::Progression},
      {"G02", "Shotgun", "Five pellets in a wide fan.", 2, UnlockType::Progression},
      {"G05", "Crossbow", "Heavy bolts that hit hard.", 3, UnlockType::Progression},
      {"G08", "Hatchet", "A spinning axe for every soldier.", 4, UnlockType::Progression},
      {"G07", "Grenade", "Lobbed charges that hit hard.", 5, UnlockType::Progression},
      {"G04", "RPG", "Rockets that blow up a whole group.", 6, UnlockType::Progression},
  };
  GunConfigCollection configs;
  for (const Entry& entry : entries) {
    // G01 yields the prefab GunItem_G01 and the icon Icon_Gun_G01, so an id change also renames
    // both.
    configs.records.push_back({entry.id, entry.name, entry.description, GunItemPrefabName(entry.id),
                               std::string("Icon_Gun_") + entry.id, entry.progressionIndex, entry.unlock});
  }
  return configs;
}

ObstacleConfigCollection MakeObstacleConfigs() {
  ObstacleConfigCollection configs;
  for (std::string_view id :
       {"AxeSwing", "Axe360", "GreatAxe", "SawSlide", "SawStatic", "BallRoll", "ThornStatic", "ThornTime",
        "ThornControl", "BombStatic", "BombMoving", "PlatformStatic", "PlatformMoving", "PlatformPush",
        "PlatformPushFire", "TurretPush", "ObsBridge01", "ObsBridge02"}) {
    configs.records.push_back({std::string(id), ObstaclePrefabName(id)});
  }
  return configs;
}

QB_SkillCollection MakeSkills() {
  QB_SkillCollection skills;

  // A slam where the crowd stands, once per three-second cycle.
  QB_SkillConfig slam;
  slam.m_skillLifeTime = 3.0f;
  slam.m_aimUpdateInterval = 0.5f;
  slam.m_aimMode = AimMode::HitScan_LockOn;
  slam.m_emitCount = 1;
  SkillEmissionConfig slamHit;
  slamHit.SkillPoolName = "SkillSlam";
  // Lies inside the 3.0 lifetime, leaving 1.8 of the cycle after the hit.
  slamHit.SkillEmissionDelay = 1.2f;
  slamHit.ObjectHolder = SkillHolder::World;
  slamHit.Animation = "Attack";
  slam.m_skillEmissions.push_back(slamHit);
  skills.m_skillMap.emplace("BossSlam", slam);

  // Three shells at random spots around the crowd, twice per cycle.
  QB_SkillConfig rain;
  rain.m_skillLifeTime = 4.0f;
  rain.m_aimUpdateInterval = 1.0f;
  rain.m_aimMode = AimMode::HitScan_Random;
  rain.m_emitCount = 3;
  SkillEmissionConfig first;
  first.SkillPoolName = "SkillRain";
  first.SkillEmissionDelay = 0.8f;
  first.ObjectHolder = SkillHolder::World;
  first.Animation = "Cast";
  // Copied after first is complete, so pool and holder carry over and just the differences are set
  // below. The second volley comes 1.6 after the first, at 2.4 of 4.0.
  SkillEmissionConfig second = first;
  second.SkillEmissionDelay = 2.4f;
  // Leaves Cast on the first emission alone; without this the copy would name it again.
  second.Animation.clear();
  rain.m_skillEmissions = {first, second};
  skills.m_skillMap.emplace("BossRain", rain);
  return skills;
}

ThemeData MakeThemes() {
  ThemeData themes;
  // Ids start at 1, so an id is not a position in Themes: theme 1 sits at index 0.
  for (int id : {1, 2, 3}) {  // meadow, desert, snow
    themes.Themes.push_back({id, RoadPiecePrefabName(id, "Straight"), RoadPiecePrefabName(id, "ForkLeft"),
                             RoadPiecePrefabName(id, "ForkRight")});
  }
  return themes;
}

std::vector<SkinConfig> MakeSkins() {
  const std::vector<std::string> animations{"Run", "Idle", "Dead", "Jump"};
  std::vector<SkinConfig> skins;
  // Fills in what the skins have in common, such as the frame rate and the animation list, and
  // derives the mesh, icon and bake names from one name: Trooper gives Mesh_Trooper,
  // Icon_Skin_Trooper and Bake_Trooper.
  auto add = [&](int id, const char* name, int price, SkinRarity rarity, int fragments, bool recolour) {
    SkinConfig skin;
    skin.ID = id;
    skin.BaseMesh = std::string("Mesh_") + name;
    skin.FPS = 30;
    skin.icon = std::string("Icon_Skin_") + name;
    skin.price = price;
    skin.Rarity = rarity;
    skin.animations = animations;
    skin.meshAnimBake = std::string("Bake_") + name;
    skin.UnlockFragment = fragments;
    skin.CanChangeColorDuringGameplay = recolour;
    skins.push_back(std::move(skin));
  };
  // Ids match positions in the list, and the starting skin costs nothing and needs no fragments.
  add(0, "Stickman", 0, SkinRarity::Common, 0, true);
  add(1, "Trooper", 500, SkinRarity::Uncommon, 10, true);
  add(2, "Commando", 1500, SkinRarity::Rare, 25, true);
  add(3, "Golden", 5000, SkinRarity::Legendary, 50, false);  // always gold
  return skins;
}

std::vector<TeamColor> MakeTeamColors() {
  // The records hold an id and a colour but no name, so the id order carries the meaning. Blue,
  // the crowd's starting colour, is id 2.
  return {
      {0, {0.90f, 0.22f, 0.21f, 1.0f}},  // Red
      {1, {0.98f, 0.80f, 0.18f, 1.0f}},  // Yellow
      {2, {0.20f, 0.52f, 0.96f, 1.0f}},  // Blue
      {3, {0.30f, 0.78f, 0.35f, 1.0f}},  // Green
      {4, {0.62f, 0.32f, 0.88f, 1.0f}},  // Purple
      {5, {0.56f, 0.58f, 0.62f, 1.0f}},  // Gray
  };
}

AuthoredTables MakeAuthoredTables() {
  AuthoredTables tables;
  tables.enemyConfigs = MakeEnemyConfigs();
  tables.bulletConfigs = MakeBulletConfigs();
  tables.gunConfigs = MakeGunConfigs();
  tables.obstacleConfigs = MakeObstacleConfigs();
  tables.skills = MakeSkills();
  tables.themes = MakeThemes();
  tables.skins = MakeSkins();
  tables.teamColors = MakeTeamColors();
  return tables;
}

}  // namespace game
