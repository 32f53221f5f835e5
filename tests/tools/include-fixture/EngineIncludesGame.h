// Compiled with only the engine target's include path: its own folder is
// found, the game's is not.
#include "engine/core/Layers.h"
#include "game/core/GameLayers.h"
