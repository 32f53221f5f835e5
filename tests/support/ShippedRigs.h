/*
 * Reads animation text files from the content folder, parses each one and puts the resulting
 * controller into the given World's rigs under the file's bare name.
 */
#pragma once

#include "engine/animation/AnimationText.h"
#include "engine/core/World.h"
#include "game/content/CharacterRigs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace testsupport {

// Gives a test World the shipped character rigs, for fixtures whose World
// does not read the shipped content folder.
inline std::filesystem::path ShippedAnimations() {
  // Without the variable, the path is relative, so it depends on the directory the test runs from.
  const char* dir = std::getenv("MF_CONTENT_DIR");
  return (dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path("content")) / "animations";
}

inline void UseShippedRigs(engine::World& world, std::initializer_list<const char*> rigs = {"soldier", "enemy"}) {
  for (const char* rig : rigs) {
    const std::string path = std::string(rig) + ".anim";
    std::ifstream file(ShippedAnimations() / path);
    std::stringstream text;
    text << file.rdbuf();
    engine::AnimationTextResult result = engine::ParseAnimationText(text.str(), path);
    // ASSERT_TRUE returns from this function only, which must therefore be void: earlier rigs stay
    // in place, this one and later ones are not put, and the caller carries on.
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    game::CharacterRigs::Of(world).Put(rig, std::move(result.controller));
  }
}

}  // namespace testsupport
