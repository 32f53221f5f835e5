#pragma once
// A fixture for the layering check: units see the game manager through its
// interfaces, never its whole header.
#include "game/core/CrowdRoster.h"
#include "game/core/EnemyRegistry.h"
#include "game/core/QB_Manager.h"
