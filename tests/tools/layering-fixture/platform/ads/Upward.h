#pragma once
// A fixture for the layering check: a stand-in must not include the game or
// the app (the engine is fine).
#include "engine/net/WebRequestService.h"
#include "game/services/ads/AdHelper.h"
#include "app/run/GameRun.h"
