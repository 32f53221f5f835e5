#pragma once
// A fixture for the layering check: the game core tells screens through events, never includes them.
#include "game/core/GameEvents.h"
#include "game/ui/screens/UIGameplay.h"
