#pragma once

namespace engine {
class World;
}

namespace game {

// Every template the game's scene holds, registered in the World's prefab
// registry under the names the tables and the code use.
void RegisterGamePrefabs(engine::World& world);

}  // namespace game
