#pragma once
// A fixture for the layering check: the game must not use a device backend,
// the app or an SDK (the engine's simulation folders and its own are fine).
#include "engine/window/SdlInput.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/audio/openal/OpenAlAudioDevice.h"
#include "engine/render/MeshRenderer.h"
#include "app/run/GameRun.h"
#include "game/units/QB_SoldierController.h"
