#include "game/content/CharacterRigs.h"

#include "engine/animation/AnimationText.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/effects/QB_AnimationHandler.h"

#include <fmt/format.h>

namespace game {

CharacterRigs& CharacterRigs::Of(engine::World& world) {
  if (CharacterRigs* existing = Instance(world)) return *existing;
  return world.CreateNode("CharacterRigs").AddComponent<CharacterRigs>();
}

std::shared_ptr<const engine::AnimatorController> CharacterRigs::Get(std::string_view rig) {
  for (const auto& [name, controller] : rigs) {
    if (name == rig) return controller;
  }
  engine::World& world = GetWorld();
  const std::string path = fmt::format("animations/{}.anim", rig);
  std::shared_ptr<const engine::AnimatorController> controller;
  const std::optional<std::string> text =
      world.GetAssets().Exists(path) ? world.GetAssets().ReadText(path) : std::nullopt;
  if (text) {
    engine::AnimationTextResult result = engine::ParseAnimationText(*text, path);
    for (const std::string& error : result.errors) world.GetLog().Error("Animation: {}", error);
    controller = std::move(result.controller);
  } else {
    world.GetLog().Warning("Animation: {} not found; the {} rig stands still", path, rig);
  }
  rigs.emplace_back(std::string(rig), controller);
  return controller;
}

void CharacterRigs::Put(std::string_view rig, std::shared_ptr<const engine::AnimatorController> controller) {
  for (auto& [name, existing] : rigs) {
    if (name == rig) {
      existing = std::move(controller);
      return;
    }
  }
  rigs.emplace_back(std::string(rig), std::move(controller));
}

QB_AnimationHandler& AttachCharacterAnimation(engine::Node& root, std::string_view rig,
                                              std::vector<engine::Renderer*> parts) {
  auto& animator = root.AddComponent<engine::Animator>();
  if (auto controller = CharacterRigs::Of(root.GetWorld()).Get(rig)) animator.SetController(std::move(controller));
  auto& handler = root.AddComponent<QB_AnimationHandler>();
  handler.animator = &animator;
  handler.m_renderer = std::move(parts);
  return handler;
}

}  // namespace game
