// Compiled with only the platform target's include path.
#include "platform/common/RecentList.h"
#include "game/core/GameLayers.h"
