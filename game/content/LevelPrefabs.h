#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace game {

// Template names of the level's pieces (road pieces are RoadPiecePrefabName(theme, piece)).
inline constexpr std::string_view kLevelTemplatePrefab = "LevelTemplate";
inline constexpr std::string_view kEndGameTriggerPrefab = "EndGameTrigger";
inline constexpr std::string_view kStepPrefab = "StepStair";
inline constexpr std::string_view kCurvePointPrefab = "CurzePoint";  // a curve marker pair, for previews
inline constexpr std::string_view kEffectHitPrefab = "EffectHit";    // also the pool names
inline constexpr std::string_view kFloorInkPrefab = "FloorInk";
inline constexpr std::string_view kBombExplosionPrefab = "BombExplosion";

// Road geometry every piece and placement agrees on.
inline constexpr float kLevelRoadWidth = 8.0f;
inline constexpr float kLevelCellLength = 10.0f;
// How far a fork turns the road, degrees.
inline constexpr float kForkTurnDegrees = 30.0f;

// Registers the road pieces of every theme (straight, left fork, right fork,
// each with one anchor and its decoration set), the decorations ("Deco_Tree",
// "Deco_Rock", ...), the curve marker pair, the level template (spawn point,
// finish with "Finish", "Wall" and "Wall1", arena, stair root), the scene's
// end trigger, the stair step and the effects "EffectHit", "FloorInk" and
// "BombExplosion".
void RegisterLevelPrefabs(engine::World& world);

}  // namespace game
