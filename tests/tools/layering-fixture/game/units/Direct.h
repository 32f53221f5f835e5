#pragma once
// A fixture for the layering check: the game must not use SDL or a device backend.
#include "engine/window/Window.h"
#include <SDL2/SDL.h>
#include "game/units/QB_SoldierController.h"
