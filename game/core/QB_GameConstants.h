#pragma once

namespace game {

// Names shared across the game: states, triggers, pools and a few tuning constants.
struct QB_GameConstants {
  static constexpr const char* MAINMENU = "MainMenu";
  static constexpr const char* PLAYING = "Playing";
  static constexpr const char* PAUSE = "Pause";
  static constexpr const char* ENDING = "Ending";
  static constexpr const char* BONUS = "Bonus";

  static constexpr const char* MAINMENU_TO_PLAYING = "MainMenuToPlaying";
  static constexpr const char* PLAYING_TO_ENDING = "PlayingToEnding";
  static constexpr const char* BONUS_TO_ENDING = "BonusToEnding";
  static constexpr const char* ENDING_TO_MAINMENU = "EndingToMainMenu";
  static constexpr const char* ENDING_TO_PLAYING = "EndingToPlaying";
  // Kept for callers; pause switches state directly, so no transition uses it.
  static constexpr const char* PLAYING_TO_PAUSE = "PlayingToPause";
  static constexpr const char* PLAYING_TO_BONUS = "PlayingToBonus";

  static constexpr const char* OBJ_POOL_EXPLOSION_1 = "BombExplosion";
  static constexpr const char* PLAYTIME_FORMAT = "{0}:{1}";
  // One soldier in this many plays its gun's sounds.
  static constexpr int PLAY_SOUND_GUN_DIVIDE = 10;
  static constexpr float DEFAULT_NEXT_ATTACK = 1.0f;
  static constexpr const char* OBJ_POOL_BULLET_CROSSBOW = "BulletCrossbow";
  static constexpr const char* OBJ_POOL_BULLET_PISTOL = "BulletPistol";
  static constexpr const char* OBJ_POOL_BULLET_RIFLE = "BulletRifle";
  static constexpr const char* OBJ_POOL_BULLET_SHOTGUN = "BulletShotgun";
  static constexpr const char* OBJ_POOL_BULLET_RPG = "BulletRPG";
  static constexpr const char* OBJ_POOL_FLOOR_INK = "FloorInk";

  // Pools the roster and the enemy registry take units from.
  static constexpr const char* OBJ_POOL_CHARACTER = "Character";
  static constexpr const char* OBJ_POOL_ENEMY_SOLDIER = "EnemySoldier";
};

}  // namespace game
