# Fails when an include crosses the layers the wrong way:
#   engine/    includes nothing of game/, platform/ or app/;
#   platform/  includes nothing of game/ or app/;
#   game/      includes nothing of app/, of the engine's device folders
#              (engine/window, engine/render/gl, engine/audio/openal), nor the
#              SDKs those and the engine hide (SDL, OpenGL, OpenAL, Bullet,
#              SQLite, libcurl, libsndfile).
# Usage: cmake -DROOT=<tree> -P cmake/CheckLayering.cmake
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: pass -DROOT=<source tree>")
endif()

set(device_headers [[#include[ \t]*<(SDL2?/|SDL\.h|GL/|AL/|btBullet|bullet/|sqlite3\.h|curl/|sndfile)]])
set(violations 0)

# check(<layer folder> <regex of forbidden includes> <why>)
function(check layer pattern why)
  file(GLOB_RECURSE files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown "${ROOT}" "${file}")
      string(STRIP "${line}" line)
      message(SEND_ERROR "${shown}: ${line}: ${why}")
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
