#pragma once
// A fixture for the layering check: the engine must not include the game.
#include "engine/core/World.h"
#include "game/core/QB_Manager.h"
