#pragma once
// A fixture for the layering check: the level sees the game manager through
// its interfaces, never its whole header.
#include "game/core/RunState.h"
#include "game/core/LevelEnd.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/QB_Manager.h"
