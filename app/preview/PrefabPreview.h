#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

// A lit stage for looking at the game's templates: a ground plane, a sun and
// a camera above and behind the origin, with the named prefabs built side by
// side along x. Returns false (with the reason in `error`) when a name is not
// a registered prefab; the message lists the names there are.
bool BuildPrefabPreview(engine::World& world, const std::vector<std::string>& prefabs, std::string& error);

// The game scene on level `levelRow` (a level table row, bonus and boss rows
// included), seen from the game camera. The crowd sets off a few frames in and
// runs straight down the middle, so the frame count picks the moment shown.
bool BuildLevelPreview(engine::World& world, int levelRow, std::string& error);

}  // namespace app
