#pragma once
// A fixture for the layering check: the engine must not include the game,
// the stand-ins or the app (its own folders are fine).
#include "engine/core/World.h"
#include "game/core/QB_Manager.h"
#include "platform/ads/AdMediation.h"
#include "app/run/GameRun.h"
