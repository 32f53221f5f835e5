#pragma once

#include "engine/core/Prefab.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

struct MapsData;

// One marker of the main menu's level strip: a level of the current group,
// coloured as passed or still to come, the current one drawn larger, with the
// level number the player sees.
class UILevelProgressGroup : public engine::UiBehaviour {
 public:
  enum class Kind { Normal, Bonus, Boss };

  engine::Image* colorBg = nullptr;
  engine::Text* txtnumprogress = nullptr;
  glm::vec4 colorpassed{1.0f};
  glm::vec4 colornormal{1.0f};
  float widthCurrentLevelBG = 0.0f;
  float heightCurrentLevelBG = 0.0f;

  // `index` is unused. `distance` is the record's Attempt - LevelMap, so the
  // number shown is distance + level.Level + 1. Boss markers keep their look.
  void Init(int index, const MapsData& level, int distance);

  // The marker templates the menu copies (one node, 110 canvas units square).
  static engine::Prefab Template(Kind kind);
  static constexpr float kMarkerSize = 110.0f;
};

}  // namespace game
