// Compiled with only the game target's include path.
#include "game/core/GameLayers.h"
#include "app/CommandLine.h"
