/*
 * Loads animation rigs by name and turns them into two kinds of animated character: one moved part
 * by part by an Animator, the other drawn from a baked animation atlas. Get and Put keep one
 * controller per rig, and Baked poses a throwaway model with that controller and keeps the
 * resulting atlas, materials and items. The Attach functions then put players and handlers on a
 * character's nodes. Baked characters point into the kept BakedCharacter, so this component has to
 * outlive them.
 */
#include "game/content/CharacterRigs.h"

#include "engine/animation/AnimationText.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/effects/QB_MeshAnimationHandler.h"

#include <fmt/format.h>

namespace game {

CharacterRigs& CharacterRigs::Of(engine::World& world) {
  if (CharacterRigs* existing = Instance(world)) return *existing;
  return world.CreateNode("CharacterRigs").AddComponent<CharacterRigs>();
}

// A linear search by name comes first, so the file is read and parsed at most once per rig. A
// parse that fails leaves whatever controller the parser returned, which may be null.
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
  // Null is stored too, so a missing file is looked up and reported once and not again for each
  // character.
  rigs.emplace_back(std::string(rig), controller);
  return controller;
}

// Replaces the entry in place or adds one. Models already baked or attached keep the controller
// they were made with, so call this before the rig is first used.
void CharacterRigs::Put(std::string_view rig, std::shared_ptr<const engine::AnimatorController> controller) {
  for (auto& [name, existing] : rigs) {
    if (name == rig) {
      existing = std::move(controller);
      return;
    }
  }
  rigs.emplace_back(std::string(rig), std::move(controller));
}

// The cache is keyed by name alone: a second call with the same name returns the first result and
// ignores rig and buildModel. The pointer stays valid while the list grows, because each kind sits
// in its own heap object.
const BakedCharacter* CharacterRigs::Baked(std::string_view name, std::string_view rig,
                                           const std::function<void(engine::Node& root)>& buildModel) {
  for (const auto& [known, kind] : baked) {
    if (known == name) return kind.get();
  }
  std::shared_ptr<const engine::AnimatorController> controller = Get(rig);
  if (controller == nullptr) {
    // The null entry is final for this name: a controller given to Put later does not bring it
    // back.
    baked.emplace_back(std::string(name), nullptr);
    return nullptr;
  }
  auto kind = std::make_unique<BakedCharacter>();
  {
    engine::WorldOptions options;
    options.installPhysics = false;
    options.log.console = false;
    // The scratch world and its model are gone at the end of this block; only the atlas is carried
    // out.
    engine::World scratch(options);
    engine::Node& root = scratch.CreateNode(std::string(name));
    buildModel(root);
    auto& animator = root.AddComponent<engine::Animator>();
    animator.SetController(controller);
    kind->atlas = engine::BakeAnimationAtlas(root, animator);
  }
  for (const engine::AnimationAtlasClip& clip : kind->atlas.clips) {
    auto material = std::make_unique<engine::Material>(fmt::format("{}_{}", name, clip.state));
    material->tintProperty = engine::ShaderProperty::AnimColor;
    material->SetColor(engine::ShaderProperty::AnimColor, glm::vec4(1.0f));
    // The address holds after the function returns, since moving the unique_ptr into the list does
    // not move the BakedCharacter.
    material->SetTexture(engine::ShaderProperty::AnimMap, &kind->atlas.texture);
    material->SetFloat(engine::ShaderProperty::AnimLen, clip.length);
    material->SetFloat(engine::ShaderProperty::AnimFirstRow, static_cast<float>(clip.firstRow));
    // One float carries both the row count and the loop flag in its sign: a 30-row clip is passed
    // as 30 when it loops and as -30 when it plays once.
    material->SetFloat(engine::ShaderProperty::AnimRows, static_cast<float>(clip.loop ? clip.rows : -clip.rows));
    AnimationItem item;
    item.AnimName = clip.state;
    item.AnimMaterial = material.get();
    item.ModelMesh = &kind->atlas.mesh;
    item.Loop = clip.loop;
    // A once state that hands over by itself (a jump landing into the run)
    // names what follows; the others hold their last pose.
    const int from = controller->FindState(clip.state);
    // The first transition out of this state that has no trigger wins. Those with a trigger are
    // skipped, as they wait to be asked for.
    for (const engine::AnimatorTransition& transition : controller->Transitions()) {
      if (transition.from == from && transition.trigger.empty()) {
        item.NextAnim = controller->States()[static_cast<size_t>(transition.to)].name;
        break;
      }
    }
    kind->items.push_back(std::move(item));
    kind->materials.push_back(std::move(material));
  }
  if (controller->DefaultState() >= 0) {
    kind->defaultAnim = controller->States()[static_cast<size_t>(controller->DefaultState())].name;
  }
  baked.emplace_back(std::string(name), std::move(kind));
  // kind was emptied by the move above, so the pointer has to come from the stored entry.
  return baked.back().second.get();
}

std::vector<std::pair<std::string, const BakedCharacter*>> CharacterRigs::BakedSoFar() const {
  std::vector<std::pair<std::string, const BakedCharacter*>> list;
  for (const auto& [name, kind] : baked) {
    // Names whose rig was missing have a null entry and are left out.
    if (kind != nullptr) list.emplace_back(name, kind.get());
  }
  return list;
}

namespace {

// The renderer goes on a new child of model but the player goes on root, so one character can
// carry a body player and a helmet player side by side.
AnimationInstancingController& AddMapPart(engine::Node& root, engine::Node& model, const char* name,
                                          const BakedCharacter& kind) {
  engine::Node& part = root.GetWorld().CreateNode(name, &model);
  auto& renderer = part.AddComponent<engine::MeshRenderer>();
  renderer.SetMesh(&kind.atlas.mesh);
  renderer.castShadows = false;  // the character's shadow disc stands for it
  auto& player = root.AddComponent<AnimationInstancingController>();
  player.charMesh = &renderer;
  player.animDatas = kind.items;
  player.playSpeed = 1.0f;
  // Init comes last, once the mesh, the items and the speed are in place.
  player.Init();
  return player;
}

}  // namespace

void AttachBakedHelmet(QB_MeshAnimationHandler& handler, engine::Node& model, const BakedCharacter& kind,
                       engine::Vector4 color) {
  AnimationInstancingController& player = AddMapPart(handler.GetNode(), model, "Helmet", kind);
  engine::MaterialPropertyBlock block;
  // The colour goes into this renderer's property block, because the material is shared by every
  // character of the kind.
  block.SetColor(engine::ShaderProperty::AnimColor, color);
  player.charMesh->SetPropertyBlock(block);
  handler.mapHelmet = &player;
  // The body may already be playing, so its current state is played again through the handler, now
  // that mapHelmet is set, to start both parts together.
  if (handler.mapAnimator != nullptr && handler.mapAnimator->currentAnimPlaying != nullptr) {
    handler.PlayAnimation(handler.mapAnimator->currentAnimPlaying->AnimName);
  }
}

QB_MeshAnimationHandler& AttachBakedCharacter(engine::Node& root, engine::Node& model, const BakedCharacter& kind) {
  AnimationInstancingController& player = AddMapPart(root, model, "Body", kind);
  auto& handler = root.AddComponent<QB_MeshAnimationHandler>();
  handler.mapAnimator = &player;
  // Only the body's renderer is listed, which keeps the handler's tint off a helmet added later.
  handler.m_renderer = {player.charMesh};
  handler.PlayAnimation(kind.defaultAnim);
  return handler;
}

QB_AnimationHandler& AttachCharacterAnimation(engine::Node& root, std::string_view rig,
                                              std::vector<engine::Renderer*> parts) {
  auto& animator = root.AddComponent<engine::Animator>();
  // Without a controller the animator and handler are still added, so callers get a working
  // reference and a figure that stands still.
  if (auto controller = CharacterRigs::Of(root.GetWorld()).Get(rig)) animator.SetController(std::move(controller));
  auto& handler = root.AddComponent<QB_AnimationHandler>();
  handler.animator = &animator;
  handler.m_renderer = std::move(parts);
  return handler;
}

}  // namespace game
