# Fails when an include crosses the layers the wrong way:
#   engine/    includes nothing of game/, platform/ or app/;
#   platform/  includes nothing of game/ or app/;
#   game/      includes nothing of app/, of the engine's device folders
#              (engine/window, engine/render/gl, engine/audio/openal), nor the
#              libraries those and the engine hide (SDL, OpenGL/GLEW, OpenAL,
#              Bullet, SQLite, libcurl, libsndfile, stb, spdlog, tweeny).
# The build enforces the first two as well (each layer target exports only its
# own folder); this check names the line and also covers the game's rules,
# which an include path cannot tell apart.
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

if(violations GREATER 0)
  message(FATAL_ERROR "CheckLayering: ${violations} include(s) cross the layers")
endif()
message(STATUS "CheckLayering: every include points down")
