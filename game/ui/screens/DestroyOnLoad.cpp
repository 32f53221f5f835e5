/*
 * Start hands the component's own node to the world for destruction.
 */
#include "game/ui/screens/DestroyOnLoad.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace game {

void DestroyOnLoad::Start() { GetWorld().Destroy(GetNode()); }

}  // namespace game
