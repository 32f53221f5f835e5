#pragma once
// A fixture for the layering check: each library the engine hides, once.
#include <SDL2/SDL.h>
#include "SDL_keycode.h"
#include <GL/glew.h>
#include <AL/al.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btVector3.h>
#include <sqlite3.h>
#include <curl/curl.h>
#include <sndfile.h>
#include <stb_image.h>
#include <spdlog/spdlog.h>
#include <tweeny.h>
// What the engine hands on is fine.
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <fmt/core.h>
