#pragma once

#include "engine/animation/AnimatorController.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Reads a rig's clips, states and transitions from the small line format of
// the animation files (docs/content.md describes it):
//
//   clip Run 0.6 30                   name, length in seconds, frame rate (default 30)
//   rotation Model/LegL 0.3 -35 0 0   path (. = the root), time, Euler degrees
//   position Model 0.15 0 0.04 0      path, time, x y z
//   scale Model 0 1 1 1
//   state Run Run loop 1              name, clip, loop | once, speed (default 1)
//   event Run 0.5 Step                state, normalised time, event name
//   transition * Dead Dead 0.1        from (* = any), to, trigger (- = on completion), fade seconds
//   default Run
//
// Any error rejects the whole text: `controller` is null and `errors` holds
// one "source:line: message" per problem. Sizes are bounded.
struct AnimationTextResult {
  std::shared_ptr<AnimatorController> controller;
  std::vector<std::string> errors;
};

AnimationTextResult ParseAnimationText(std::string_view text, std::string_view sourceName);

inline constexpr size_t kMaxAnimationTextBytes = 1u << 20;
inline constexpr size_t kMaxAnimationClips = 256;
inline constexpr size_t kMaxAnimationKeys = 65536;  // over all tracks of a file

}  // namespace engine
