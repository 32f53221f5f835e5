# Runs the layering check on the fixture tree and passes only when it fails
# with exactly the includes listed here: every rule bites, and the allowed
# includes next to them pass.
# Usage: cmake -DCHECK=<CheckLayering.cmake> -DFIXTURE=<fixture tree> -P CheckLayeringFixture.cmake
set(engine_rule "the engine knows nothing of the game, the stand-ins or the app")
set(platform_rule "the stand-ins know nothing of the game or the app")
set(app_rule "the game does not reach up into the app")
set(device_rule "the game never talks to a device backend")
set(sdk_rule "the game reaches SDKs only through the engine and the stand-ins")
set(expected
  "engine/core/Mixed.h: #include \"game/core/QB_Manager.h\": ${engine_rule}"
  "engine/core/Mixed.h: #include \"platform/ads/AdMediation.h\": ${engine_rule}"
  "engine/core/Mixed.h: #include \"app/run/GameRun.h\": ${engine_rule}"
  "platform/ads/Upward.h: #include \"game/services/ads/AdHelper.h\": ${platform_rule}"
  "platform/ads/Upward.h: #include \"app/run/GameRun.h\": ${platform_rule}"
  "game/units/Direct.h: #include \"app/run/GameRun.h\": ${app_rule}"
  "game/units/Direct.h: #include \"engine/window/SdlInput.h\": ${device_rule}"
  "game/units/Direct.h: #include \"engine/render/gl/GlRenderer.h\": ${device_rule}"
  "game/units/Direct.h: #include \"engine/audio/openal/OpenAlAudioDevice.h\": ${device_rule}")
# The rooms inside the game.
list(APPEND expected
  "game/util/Upward.h: #include \"game/services/analytics/AnalyticService.h\": util is the ground floor: it includes nothing of the game above it"
  "game/tables/Upward.h: #include \"game/level/QB_LevelController.h\": the tables are the ground floor the game reads: they include nothing above them"
  "game/core/Screens.h: #include \"game/ui/screens/UIGameplay.h\": the gameplay tells screens and services through game events and never includes them or the prefabs")
set(manager_rule "units and the level reach the game manager through its narrow interfaces, never QB_Manager.h")
list(APPEND expected
  "game/level/WholeManager.h: #include \"game/core/QB_Manager.h\": ${manager_rule}"
  "game/units/WholeManager.h: #include \"game/core/QB_Manager.h\": ${manager_rule}")
foreach(sdk "<SDL2/SDL.h>" "\"SDL_keycode.h\"" "<GL/glew.h>" "<AL/al.h>" "<btBulletDynamicsCommon.h>"
            "<LinearMath/btVector3.h>" "<sqlite3.h>" "<curl/curl.h>" "<sndfile.h>" "<stb_image.h>"
            "<spdlog/spdlog.h>" "<tweeny.h>")
  list(APPEND expected "game/units/Sdks.h: #include ${sdk}: ${sdk_rule}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(problems 0)
if(result EQUAL 0)
  message(NOTICE "the check passed a tree that breaks every rule")
  math(EXPR problems "${problems} + 1")
endif()
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}\n" at)
  if(at EQUAL -1)
    message(NOTICE "not reported: ${line}")
    math(EXPR problems "${problems} + 1")
  endif()
endforeach()
list(LENGTH expected count)
if(NOT out MATCHES "CheckLayering: ${count} include\\(s\\) cross the layers")
  message(NOTICE "expected exactly ${count} reports, so the allowed includes pass")
  math(EXPR problems "${problems} + 1")
endif()
if(problems GREATER 0)
  message(FATAL_ERROR "The layering check on the fixture:\n${out}")
endif()
message(STATUS "The layering check reports each of the ${count} fixture includes and nothing else")
