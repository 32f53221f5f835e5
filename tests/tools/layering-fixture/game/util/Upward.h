#pragma once
// A fixture for the layering check: util must not include the services.
#include "game/services/analytics/AnalyticService.h"
