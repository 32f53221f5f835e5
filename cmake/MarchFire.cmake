# Shared build settings for every target of our own code.

if(MF_SANITIZE)
  set(MF_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()
if(MF_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MF_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  # Every library gets the fuzzer's coverage hooks; the targets link libFuzzer.
  set(MF_SANITIZE ON)
  # clang 14 fails to assemble some files with the fuzzer hooks and UBSan's
  # function-type check together ("Cannot represent a difference across
  # sections"); that one check is left out, as GCC's UBSan has none.
  set(MF_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
endif()

# Applies warnings-as-errors and the sanitizers to one of our targets.
function(mf_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(MF_FUZZ)
    # The gate is the GCC build; clang's extra warnings must not stop a campaign.
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 at -O2/-O3 reports std::string members of aggregates as maybe
    # uninitialised, and inlined std::string copies as overlapping memcpy
    # (-Wrestrict), where neither is true; keep the warnings, not the failure.
    target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized -Wno-error=restrict)
  endif()
  if(MF_SANITIZE)
    target_compile_options(${target} PRIVATE ${MF_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC ${MF_SANITIZER_FLAGS})
  endif()
endfunction()

# Collects the sources of one layer folder. CONFIGURE_DEPENDS keeps incremental
# builds honest when files are added.
function(mf_collect_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Each layer exports only its own folder. The exported directory holds one
# link, <build>/include/<layer>/<layer> -> <source>/<layer>, so a target sees
# the folders of the layers it links and nothing else of the tree: an include
# that points up the layers (engine -> game, platform -> game, game -> app)
# does not compile. The CTest layering check covers what a folder link cannot
# tell apart (device folders and SDK headers).
function(mf_export_layer target layer)
  set(dir "${PROJECT_BINARY_DIR}/include/${layer}")
  file(MAKE_DIRECTORY "${dir}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${layer}" "${dir}/${layer}" SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${dir}")
  else()
    target_include_directories(${target} PUBLIC "${dir}")
  endif()
endfunction()
