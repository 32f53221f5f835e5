#pragma once
// A fixture for the layering check: the tables must not include the level runtime.
#include "game/tables/TableText.h"
#include "game/level/QB_LevelController.h"
