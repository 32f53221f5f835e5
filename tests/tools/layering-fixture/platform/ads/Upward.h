#pragma once
// A fixture for the layering check: a stand-in must not include the game.
#include "game/services/ads/AdHelper.h"
