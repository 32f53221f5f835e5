#pragma once

#include "engine/core/Component.h"
#include "game/level/Decord.h"

#include <vector>

namespace game {

class QB_LevelObjectAnchor;

// One straight road piece with its spawn anchors and decoration sets.
class QB_RoadController : public engine::Component {
 public:
  std::vector<QB_LevelObjectAnchor*> listAnchor;  // set by the piece's template
  std::vector<Decord> Decords;

  const std::vector<QB_LevelObjectAnchor*>& GetListAnchor() const { return listAnchor; }
  // Shows the decoration sets of this theme (props drawn at random) and hides the others.
  void RandomEnvironment(int themeID);
};

}  // namespace game
