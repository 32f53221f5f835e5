# Fails when an include crosses the layers the wrong way:
#   engine/    includes nothing of game/, platform/ or app/;
#   platform/  includes nothing of game/ or app/;
#   game/      includes nothing of app/, of the engine's device folders
#              (engine/window, engine/render/gl, engine/audio/openal), nor the
#              libraries those and the engine hide (SDL, OpenGL/GLEW, OpenAL,
#              Bullet, SQLite, libcurl, libsndfile, stb, spdlog, tweeny);
#   and inside game/ each room includes only the rooms below it, and units
#   and the level see the game manager only through its interfaces (see the
#   room rules further down).
# The build enforces the engine and platform rules as well (each layer target
# exports only its own folder); this check names the include and also covers
# the rules an include path cannot tell apart.
# Usage: cmake -DROOT=<tree> -P cmake/CheckLayering.cmake
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: pass -DROOT=<source tree>")
endif()

set(device_headers [[#include[ \t]*[<"](SDL2?/|SDL[._]|GL/|AL/|btBullet|bullet/|LinearMath/|BulletCollision/|BulletDynamics/|sqlite3\.h|curl/|sndfile|stb_|stb/|spdlog/|tweeny)]])
set(violations 0)

# check(<layer folder> <regex of forbidden includes> <why>)
function(check layer pattern why)
  file(GLOB_RECURSE files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown "${ROOT}" "${file}")
      string(STRIP "${line}" line)
      # One unwrapped line per include, so a reader (and the fixture test) can match it.
      message(NOTICE "${shown}: ${line}: ${why}")
      math(EXPR violations "${violations} + 1")
    endforeach()
  endforeach()
  set(violations ${violations} PARENT_SCOPE)
endfunction()

check(engine [[#include[ \t]*"(game|platform|app)/]] "the engine knows nothing of the game, the stand-ins or the app")
check(platform [[#include[ \t]*"(game|app)/]] "the stand-ins know nothing of the game or the app")
check(game [[#include[ \t]*"app/]] "the game does not reach up into the app")
check(game [[#include[ \t]*"engine/(window|render/gl|audio/openal)/]] "the game never talks to a device backend")
check(game "${device_headers}" "the game reaches SDKs only through the engine and the stand-ins")

# Inside the game, the rooms stack up: the ground floor (util, data, tables)
# reads text and keeps records; effects and audio sit on it; the gameplay
# rooms (core, level, units) tell screens and services what happened through
# game events instead of including them; the GUI sits over the services; the
# prefab factories (content) build on everything.
set(game_room "#include[ \t]*\"game/")
check(game/util "${game_room}(data|tables|core|level|units|effects|audio|ui|services|content)/"
      "util is the ground floor: it includes nothing of the game above it")
check(game/data "${game_room}(tables|core|level|units|effects|audio|ui|services|content)/"
      "the records include nothing of the game above them")
check(game/tables "${game_room}(core|level|units|effects|audio|ui|services|content)/"
      "the tables are the ground floor the game reads: they include nothing above them")
foreach(room IN ITEMS effects audio)
  check(game/${room} "${game_room}(core|level|units|ui|services|content)/"
        "effects and sound include neither the gameplay, the screens, the services nor the prefabs")
endforeach()
foreach(room IN ITEMS core level units)
  check(game/${room} "${game_room}(ui|services|content)/"
        "the gameplay tells screens and services through game events and never includes them or the prefabs")
endforeach()
# Units and the level reach the game manager through the narrow interfaces it
# implements (RunState, CrowdRoster, EnemyRegistry, LevelEnd), not its header.
foreach(room IN ITEMS level units)
  check(game/${room} [[#include[ \t]*"game/core/QB_Manager\.h"]]
        "units and the level reach the game manager through its narrow interfaces, never QB_Manager.h")
endforeach()
check(game/services "${game_room}(core|level|units|ui|content)/"
      "the services hear the gameplay through game events and include no screens")
check(game/ui "${game_room}content/" "the screens do not include the prefab factories")

if(violations GREATER 0)
  message(FATAL_ERROR "CheckLayering: ${violations} include(s) cross the layers")
endif()
message(STATUS "CheckLayering: every include points down")
