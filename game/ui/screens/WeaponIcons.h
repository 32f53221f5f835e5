#pragma once

#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace game::screens {

// The icon of a weapon row by its icon name ("Icon_Gun_G03"): a silhouette of
// the gun's kind on a transparent square, painted the first time a World asks
// for it. An unknown name gets the plain placeholder. The sprite lives as long
// as the World's icon book (see WeaponIcons); callers keep the reference only
// while the scene stands.
const engine::Sprite& WeaponIcon(engine::World& world, const std::string& iconName);

// A five-pointed star, white with a dark rim, for an image's colour to tint
// (the rating popup's stars). Lives as long as the World's icon book.
const engine::Sprite& StarIcon(engine::World& world);

// The painted icons of one World, kept on a scene node so that two Worlds never
// share textures. Found through World::GetSingleton; made on first use.
class WeaponIcons : public engine::Component {
 public:
  static constexpr int kSize = 128;  // texels per side

  // The book of this World, created (as the root node "WeaponIcons") if missing.
  static WeaponIcons& Of(engine::World& world);

  const engine::Sprite& Get(const std::string& iconName);
  const engine::Sprite& Placeholder();
  const engine::Sprite& Star();

  // The silhouette an icon name draws: the gun kind's name ("Pistol", "Rifle",
  // ...) from the gun table, or empty when the name is not a known weapon.
  std::string KindOf(const std::string& iconName);

 private:
  struct Entry {
    std::unique_ptr<engine::Texture> texture;
    engine::Sprite sprite;
  };
  const engine::Sprite& Paint(const std::string& key, std::string_view kind);

  std::map<std::string, Entry> entries;  // by icon name; the placeholder under "", the star under kStarKey
};

}  // namespace game::screens
