// mf-animbake CONTENT_DIR OUT_DIR: bakes every state of the game's character
// rigs (the soldier and the enemy templates, all parts merged) into animation
// maps. A template the game plays from a map (it bakes its rig when the first
// one is built) gives OUT_DIR/<rig>.animAtlas, the very map the game draws
// from (every state stacked, positions then normals); one played by the
// animation player gives OUT_DIR/<Template>_<clip>.animMap per state. Both
// are raw RGBA16F pixels; OUT_DIR/animmaps.json lists each map's size, vertex
// count and clips. The same content always gives the same bytes.
#include "engine/animation/AnimationMap.h"
#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/content/CharacterRigs.h"
#include "game/content/CombatPrefabs.h"
#include "game/content/UnitPrefabs.h"
#include "game/effects/QB_MeshAnimationHandler.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mf-animbake CONTENT_DIR OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[2];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "mf-animbake: cannot make %s: %s\n", out.c_str(), error.message().c_str());
    return 1;
  }
  engine::WorldOptions options;
  options.contentRoot = argv[1];
  options.log.console = false;
  engine::World world(options);
  game::RegisterUnitPrefabs(world);
  game::RegisterCombatPrefabs(world);

  nlohmann::ordered_json index = nlohmann::ordered_json::array();
  for (const char* name : {"Character", "EnemySoldier"}) {
    const engine::Prefab* prefab = world.GetPrefabs().Find(name);
    engine::Node& root = world.Instantiate(*prefab, engine::kZero, engine::kIdentityRotation);
    auto* animator = root.GetComponent<engine::Animator>();
    if (animator == nullptr && root.GetComponent<game::QB_MeshAnimationHandler>() != nullptr) continue;
    if (animator == nullptr || animator->GetController() == nullptr) {
      std::fprintf(stderr, "mf-animbake: %s has no animation rig (is %s the content folder?)\n", name, argv[1]);
      return 1;
    }
    for (const engine::AnimatorState& state : animator->GetController()->States()) {
      const engine::AnimationMap map = engine::BakeAnimationMap(root, *animator, state.name);
      std::ofstream file(out / map.name, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(map.pixels.data()), static_cast<std::streamsize>(map.pixels.size()));
      if (!file) {
        std::fprintf(stderr, "mf-animbake: cannot write %s\n", (out / map.name).c_str());
        return 1;
      }
      index.push_back({{"name", map.name}, {"state", state.name}, {"width", map.width}, {"height", map.height},
                       {"vertices", map.vertexCount}, {"length", map.length}, {"format", "RGBA16F"}});
      std::printf("%s: %d x %d (%d vertices, %.3f s)\n", map.name.c_str(), map.width, map.height, map.vertexCount,
                  static_cast<double>(map.length));
    }
  }
  for (const auto& [rig, kind] : game::CharacterRigs::Of(world).BakedSoFar()) {
    const engine::Texture& map = kind->atlas.texture;
    const std::string name = rig + ".animAtlas";
    std::ofstream file(out / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(map.rgba.data()), static_cast<std::streamsize>(map.rgba.size()));
    if (!file) {
      std::fprintf(stderr, "mf-animbake: cannot write %s\n", (out / name).c_str());
      return 1;
    }
    nlohmann::ordered_json clips = nlohmann::ordered_json::array();
    for (const engine::AnimationAtlasClip& clip : kind->atlas.clips) {
      clips.push_back({{"state", clip.state}, {"firstRow", clip.firstRow}, {"rows", clip.rows},
                       {"length", clip.length}, {"loop", clip.loop}});
    }
    index.push_back({{"name", name}, {"width", map.width}, {"height", map.height},
                     {"vertices", kind->atlas.vertexCount}, {"format", "RGBA16F"}, {"clips", clips}});
    std::printf("%s: %d x %d (%d vertices, %zu clips)\n", name.c_str(), map.width, map.height,
                kind->atlas.vertexCount, kind->atlas.clips.size());
  }
  std::ofstream list(out / "animmaps.json", std::ios::trunc);
  list << index.dump(2) << "\n";
  return list ? 0 : 1;
}
