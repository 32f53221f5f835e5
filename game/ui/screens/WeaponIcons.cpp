/*
 * Paints weapon icons in code and keeps them for the life of one World. A request goes through
 * Get, which looks in the entries map, then asks KindOf to turn the icon name into a gun kind, and
 * lets Paint draw and store what is new. PartsOf picks the list of shapes for a kind, and
 * PaintTexture samples those shapes at each texel. Names that lead to no kind share one
 * placeholder entry. Returned references stay good while the book lives, because map entries do
 * not move when others are added.
 */
#include "game/ui/screens/WeaponIcons.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/tables/AuthoredTables.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "game/units/GunFactory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <typeindex>
#include <vector>

namespace game::screens {

namespace {

using Vec2 = glm::vec2;
using Colour = glm::vec4;

constexpr std::string_view kIconPrefix = "Icon_Gun_";
// No weapon's icon name: weapons' start with kIconPrefix.
const std::string kStarKey = "Icon_Star";

// Icons are drawn as signed distance shapes in a unit square (y up, guns
// pointing right), each with its own dark rim, painted back to front. That
// gives clean edges at any texel count without a rasteriser.
using Distance = std::function<float(Vec2)>;
// One coloured shape. The distance is negative inside, zero on the outline and positive outside,
// in units of the icon's side.
struct Part {
  Distance distance;
  Colour fill;
};

constexpr Colour kRim{0.05f, 0.06f, 0.12f, 1.0f};
constexpr Colour kSteel{0.62f, 0.67f, 0.74f, 1.0f};
constexpr Colour kDark{0.30f, 0.33f, 0.39f, 1.0f};
constexpr Colour kWood{0.70f, 0.44f, 0.22f, 1.0f};
constexpr Colour kOlive{0.42f, 0.52f, 0.28f, 1.0f};
constexpr Colour kBrass{0.98f, 0.78f, 0.24f, 1.0f};
constexpr Colour kWarhead{0.86f, 0.26f, 0.2f, 1.0f};
constexpr Colour kEdge{0.90f, 0.93f, 0.97f, 1.0f};
// At 128 texels per side this is about 2.8 texels, added outside each shape; shapes near the
// border need that much room or their rim is cut off.
constexpr float kRimWidth = 0.022f;

// Positive degrees turn counter-clockwise, as y points up.
Vec2 Rotate(Vec2 p, float degrees) {
  const float r = glm::radians(degrees);
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// `half` is the outer half size with the rounding included, so a larger `round` softens the
// corners without growing the box. The point is turned by -degrees into the box's own frame, which
// makes the box appear turned by +degrees. At the centre of a box with half {0.30, 0.085} and
// round 0.025, q is {-0.275, -0.06} and the result is -0.06 - 0.025 = -0.085, the distance to the
// nearest side.
Distance Box(Vec2 centre, Vec2 half, float degrees = 0.0f, float round = 0.01f) {
  return [=](Vec2 p) {
    const Vec2 local = Rotate(p - centre, -degrees);
    const Vec2 q = glm::abs(local) - half + Vec2(round);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
  };
}

Distance Circle(Vec2 centre, float radius) {
  return [=](Vec2 p) { return glm::length(p - centre) - radius; };
}

// Distance to the nearest point of the segment from a to b, less the radius; clamping h gives the
// round ends. The two points must differ, or the division is by zero.
Distance Capsule(Vec2 a, Vec2 b, float radius) {
  return [=](Vec2 p) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
  };
}

// A ring of width 2 * half around `radius`, kept where `keep` is negative.
Distance Ring(Vec2 centre, float radius, float half, Distance keep) {
  // Taking the larger of two distances keeps only the area inside both shapes.
  return [=](Vec2 p) { return std::max(std::abs(glm::length(p - centre) - radius) - half, keep(p)); };
}

// Any simple polygon, by the even-odd crossing rule for the sign.
Distance Polygon(std::vector<Vec2> points) {
  // Needs at least one point, and no two neighbours, last and first included, may be equal,
  // because each edge is divided by its squared length. The closure owns the points, so it can
  // outlive the list it was built from.
  return [points = std::move(points)](Vec2 p) {
    float best = glm::dot(p - points[0], p - points[0]);
    float sign = 1.0f;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i, ++i) {
      const Vec2 edge = points[j] - points[i];
      const Vec2 w = p - points[i];
      const Vec2 b = w - edge * std::clamp(glm::dot(w, edge) / glm::dot(edge, edge), 0.0f, 1.0f);
      best = std::min(best, glm::dot(b, b));
      // One comparison includes equality and the other does not, so a vertex shared by two edges
      // is not counted twice. Each crossing flips the sign: an odd count leaves it negative,
      // inside, whichever way round the points are listed.
      const bool above = p.y >= points[i].y;
      const bool below = p.y < points[j].y;
      const bool left = edge.x * w.y > edge.y * w.x;
      if ((above && below && left) || (!above && !below && !left)) sign = -sign;
    }
    return sign * std::sqrt(best);
  };
}

// The order of the list is the painting order. The guard ring is cut at y 0.55, just above the
// slide's lower side at 0.62 - 0.085 = 0.535, so the slide painted after it hides the cut ends.
std::vector<Part> PistolParts() {
  return {
      {Box({0.40f, 0.38f}, {0.075f, 0.17f}, -16.0f, 0.03f), kWood},
      {Ring({0.53f, 0.47f}, 0.065f, 0.018f, [](Vec2 p) { return p.y - 0.55f; }), kDark},
      {Box({0.54f, 0.62f}, {0.30f, 0.085f}, 0.0f, 0.025f), kSteel},
      {Box({0.86f, 0.635f}, {0.04f, 0.045f}), kDark},
      {Box({0.50f, 0.68f}, {0.18f, 0.012f}, 0.0f, 0.0f), kDark},
  };
}

std::vector<Part> RifleParts() {
  return {
      {Polygon({{0.04f, 0.42f}, {0.26f, 0.50f}, {0.26f, 0.62f}, {0.04f, 0.64f}}), kWood},
      {Box({0.52f, 0.38f}, {0.04f, 0.11f}, 12.0f, 0.015f), kDark},
      {Box({0.33f, 0.42f}, {0.035f, 0.08f}, -16.0f, 0.015f), kDark},
      {Box({0.79f, 0.575f}, {0.17f, 0.026f}), kSteel},
      {Box({0.45f, 0.55f}, {0.21f, 0.075f}, 0.0f, 0.02f), kSteel},
      {Box({0.47f, 0.69f}, {0.13f, 0.035f}, 0.0f, 0.02f), kDark},
  };
}

// The wooden grip comes last so that it covers the middle of the thin dark bar at y 0.505.
std::vector<Part> ShotgunParts() {
  return {
      {Polygon({{0.03f, 0.38f}, {0.26f, 0.49f}, {0.26f, 0.61f}, {0.03f, 0.58f}}), kWood},
      {Box({0.64f, 0.505f}, {0.28f, 0.026f}), kDark},
      {Box({0.60f, 0.585f}, {0.36f, 0.038f}), kSteel},
      {Box({0.34f, 0.54f}, {0.10f, 0.075f}, 0.0f, 0.02f), kSteel},
      {Box({0.68f, 0.50f}, {0.10f, 0.045f}, 0.0f, 0.03f), kWood},
  };
}

// The tube ends at x 0.48 + 0.35 = 0.83 and the warhead starts at 0.80; the overlap, with the
// warhead painted last, leaves no gap between them.
std::vector<Part> RpgParts() {
  return {
      {Box({0.40f, 0.42f}, {0.035f, 0.09f}, -10.0f, 0.015f), kDark},
      {Box({0.60f, 0.43f}, {0.03f, 0.07f}, 0.0f, 0.015f), kDark},
      {Polygon({{0.04f, 0.46f}, {0.14f, 0.50f}, {0.14f, 0.62f}, {0.04f, 0.66f}}), kDark},
      {Box({0.48f, 0.56f}, {0.35f, 0.055f}, 0.0f, 0.02f), kOlive},
      {Polygon({{0.80f, 0.47f}, {0.88f, 0.47f}, {0.98f, 0.56f}, {0.88f, 0.65f}, {0.80f, 0.65f}}), kWarhead},
  };
}

// The bow is a ring cut at x 0.68. With centre 0.5 and radius 0.33 its ends lie at y 0.5 ± 0.277,
// which is where the string tips at 0.78 and 0.22 come from; changing the ring means moving the
// tips too. The strings are painted first so the stock covers the point where they meet.
std::vector<Part> CrossbowParts() {
  const Vec2 upperTip{0.68f, 0.78f};
  const Vec2 lowerTip{0.68f, 0.22f};
  const Vec2 nock{0.38f, 0.50f};
  return {
      {Capsule(upperTip, nock, 0.008f), kBrass},
      {Capsule(lowerTip, nock, 0.008f), kBrass},
      {Polygon({{0.04f, 0.40f}, {0.22f, 0.46f}, {0.22f, 0.54f}, {0.04f, 0.56f}}), kWood},
      {Box({0.47f, 0.50f}, {0.28f, 0.04f}, 0.0f, 0.015f), kWood},
      {Ring({0.50f, 0.50f}, 0.33f, 0.03f, [](Vec2 p) { return 0.68f - p.x; }), kSteel},
      {Capsule({0.36f, 0.56f}, {0.86f, 0.56f}, 0.012f), kDark},
      {Polygon({{0.85f, 0.53f}, {0.95f, 0.56f}, {0.85f, 0.59f}}), kSteel},
  };
}

// Even corners are blade tips and odd ones the notches between them, giving four blades at 20,
// 110, 200 and 290 degrees.
std::vector<Part> ShurikenParts() {
  std::vector<Vec2> star;
  for (int i = 0; i < 8; ++i) {
    const float radius = i % 2 == 0 ? 0.44f : 0.12f;
    const float angle = glm::radians(20.0f + 45.0f * static_cast<float>(i));
    star.push_back(Vec2(0.5f) + radius * Vec2(std::cos(angle), std::sin(angle)));
  }
  return {
      {Polygon(std::move(star)), kSteel},
      {Circle({0.5f, 0.5f}, 0.055f), kDark},
  };
}

std::vector<Part> GrenadeParts() {
  const Distance body = Circle({0.5f, 0.42f}, 0.27f);
  // Clips a line to the body shrunk by 0.03. As the rim adds 0.022 around each shape, the groove's
  // dark edge still stops 0.008 short of the body's outline.
  auto groove = [body](Distance line) {
    return [body, line](Vec2 p) { return std::max(line(p), body(p) + 0.03f); };
  };
  // The pin is a whole ring: its keep function returns -1, which is below anything the ring itself
  // yields and so cuts nothing.
  return {
      {Ring({0.33f, 0.76f}, 0.065f, 0.016f, [](Vec2) { return -1.0f; }), kBrass},
      {body, kOlive},
      {groove(Box({0.5f, 0.42f}, {0.4f, 0.008f}, 0.0f, 0.0f)), kDark},
      {groove(Box({0.5f, 0.42f}, {0.008f, 0.4f}, 0.0f, 0.0f)), kDark},
      {Box({0.5f, 0.71f}, {0.08f, 0.05f}, 0.0f, 0.015f), kDark},
      {Polygon({{0.54f, 0.74f}, {0.70f, 0.72f}, {0.74f, 0.50f}, {0.69f, 0.50f}, {0.64f, 0.68f}, {0.54f, 0.70f}}),
       kSteel},
  };
}

// The head covers the top of the handle, and the pale strip goes on last, just inside the blade's
// right-hand side.
std::vector<Part> HatchetParts() {
  return {
      {Capsule({0.22f, 0.10f}, {0.60f, 0.82f}, 0.045f), kWood},
      {Polygon({{0.50f, 0.70f}, {0.60f, 0.88f}, {0.86f, 0.95f}, {0.92f, 0.56f}, {0.68f, 0.62f}}), kSteel},
      {Capsule({0.87f, 0.92f}, {0.91f, 0.60f}, 0.012f), kEdge},
  };
}

// White, so the image's colour decides it (lit gold, dark unlit).
std::vector<Part> StarParts() {
  // Ten corners alternate between tips and notches, starting at 90 degrees so that one tip points
  // straight up. It reaches y 0.47 + 0.47 = 0.94, or 0.962 with its rim, inside the square.
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    const float radius = i % 2 == 0 ? 0.47f : 0.19f;
    const float angle = glm::radians(90.0f + 36.0f * static_cast<float>(i));
    star.push_back(Vec2(0.5f, 0.47f) + radius * Vec2(std::cos(angle), std::sin(angle)));
  }
  return {{Polygon(std::move(star)), {1.0f, 1.0f, 1.0f, 1.0f}}};
}

std::vector<Part> PlaceholderParts() {
  return {
      {Box({0.5f, 0.5f}, {0.38f, 0.38f}, 0.0f, 0.1f), {0.42f, 0.45f, 0.52f, 1.0f}},
      {Box({0.5f, 0.5f}, {0.24f, 0.24f}, 0.0f, 0.06f), {0.30f, 0.33f, 0.40f, 1.0f}},
  };
}

// The names must match the spelling in kGunKindNames, which KindOf returns. A kind without a case
// here, like the empty kind, draws the placeholder.
std::vector<Part> PartsOf(std::string_view kind) {
  if (kind == "Pistol") return PistolParts();
  if (kind == "Rifle" || kind == "TrapBullet") return RifleParts();
  if (kind == "Shotgun") return ShotgunParts();
  if (kind == "RPG") return RpgParts();
  if (kind == "Crossbow") return CrossbowParts();
  if (kind == "Shuriken") return ShurikenParts();
  if (kind == "Grenade") return GrenadeParts();
  if (kind == "Hatchet") return HatchetParts();
  if (kind == "Star") return StarParts();
  return PlaceholderParts();
}

// Straight (not premultiplied) "over" of one colour with coverage onto a texel.
void Over(float* texel, Colour colour, float coverage) {
  const float a = colour.a * coverage;
  // Besides saving work this guards the division below: past this point outA is at least a, so it
  // is above zero even on an empty texel.
  if (a <= 0.0f) return;
  // On an empty texel the result is the colour itself with alpha a, with no darkening from the
  // black start value. Half coverage of an opaque colour on an opaque texel gives a = 0.5, outA =
  // 1 and the plain average of the two.
  const float outA = a + texel[3] * (1.0f - a);
  for (int c = 0; c < 3; ++c) {
    texel[c] = (colour[c] * a + texel[c] * texel[3] * (1.0f - a)) / outA;
  }
  texel[3] = outA;
}

std::unique_ptr<engine::Texture> PaintTexture(const std::string& name, const std::vector<Part>& parts) {
  const int size = WeaponIcons::kSize;
  auto texture = std::make_unique<engine::Texture>();
  texture->name = name;
  texture->width = size;
  texture->height = size;
  texture->rgba.assign(static_cast<size_t>(size) * size * 4, 0);
  const float texel = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples at texel centres, hence the half: the first is at 0.5 / 128, not on the border.
      const Vec2 p{(static_cast<float>(x) + 0.5f) * texel, (static_cast<float>(y) + 0.5f) * texel};
      float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (const Part& part : parts) {
        const float d = part.distance(p);
        // Coverage falls from 1 to 0 across one texel centred on the outline: 0.5 at d = 0, and 0
        // from half a texel outside. The rim uses the same ramp moved outwards by kRimWidth.
        // Painting rim and then fill part by part, rather than all rims first, lets a later part
        // stand out with a dark line against the ones beneath it.
        Over(colour, kRim, std::clamp(0.5f - (d - kRimWidth) / texel, 0.0f, 1.0f));
        Over(colour, part.fill, std::clamp(0.5f - d / texel, 0.0f, 1.0f));
      }
      std::uint8_t* out = &texture->rgba[(static_cast<size_t>(y) * size + x) * 4];  // row 0 is the bottom
      for (int c = 0; c < 4; ++c) {
        // Clamped before scaling so the byte cannot wrap, and rounded rather than cut off, so full
        // coverage gives 255.
        out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(colour[c], 0.0f, 1.0f) * 255.0f));
      }
    }
  }
  return texture;
}

}  // namespace

// The book is registered right after it is made so that the lookup above finds it the next time,
// instead of a second book being started with its own textures.
WeaponIcons& WeaponIcons::Of(engine::World& world) {
  if (auto* found = world.GetSingleton<WeaponIcons>()) return *found;
  engine::Node& node = world.CreateNode("WeaponIcons");
  auto& icons = node.AddComponent<WeaponIcons>();
  world.GetSingletons().Register(std::type_index(typeid(WeaponIcons)), icons);
  return icons;
}

// "Icon_Gun_G03" becomes the id "G03", whose row gives the kind. The authored list is asked
// whenever the first step yields no kind, so also when a loaded table lacks the id. The returned
// name comes from kGunKindNames by the enum's value, so that array must keep the enum's order.
std::string WeaponIcons::KindOf(const std::string& iconName) {
  if (iconName.rfind(kIconPrefix, 0) != 0) return {};
  const std::string_view id = std::string_view(iconName).substr(kIconPrefix.size());
  std::optional<Gun> kind;
  if (auto* tables = DUroreduvi::Config::ConfigManagerBase::Instance(GetWorld())) {
    if (const auto* guns = tables->GetConfig<VanguardParamsGunsCollection>()) {
      if (const VanguardParamsGunsData* row = guns->GetGunByID(id)) kind = GunFactory::ParseGun(row->Type);
    }
  }
  if (!kind) {
    // Without a loaded gun table (menus in tests, previews) the authored
    // weapon list still names each weapon after its kind.
    const GunConfigCollection authored = MakeGunConfigs();
    if (const GunConfig* config = authored.GetConfigByID(id)) kind = GunFactory::ParseGun(config->displayName);
  }
  if (!kind) return {};
  return std::string(kGunKindNames[static_cast<size_t>(*kind)]);
}

// A painted name stays as it is, even if the gun table changes afterwards. A name without a kind
// is not stored under its own key, so it is looked up again on each call and can still get its
// real icon once the table knows it.
const engine::Sprite& WeaponIcons::Get(const std::string& iconName) {
  if (auto it = entries.find(iconName); it != entries.end()) return it->second.sprite;
  const std::string kind = KindOf(iconName);
  if (kind.empty()) return Placeholder();
  return Paint(iconName, kind);
}

// The empty key cannot clash with a weapon's entry, since weapon names have to start with the
// prefix.
const engine::Sprite& WeaponIcons::Placeholder() {
  if (auto it = entries.find(""); it != entries.end()) return it->second.sprite;
  return Paint("", "");
}

const engine::Sprite& WeaponIcons::Star() {
  if (auto it = entries.find(kStarKey); it != entries.end()) return it->second.sprite;
  return Paint(kStarKey, "Star");
}

// Callers look for the key first. With a key already present, emplace would keep the old entry and
// the new texture would be thrown away.
const engine::Sprite& WeaponIcons::Paint(const std::string& key, std::string_view kind) {
  Entry entry;
  entry.texture = PaintTexture(key.empty() ? std::string("Icon_Placeholder") : key, PartsOf(kind));
  // The sprite points at the texture that the same entry owns. Moving the entry into the map moves
  // only the unique_ptr, not the texture, so this pointer stays valid.
  entry.sprite.texture = entry.texture.get();
  auto [it, inserted] = entries.emplace(key, std::move(entry));
  (void)inserted;
  return it->second.sprite;
}

const engine::Sprite& WeaponIcon(engine::World& world, const std::string& iconName) {
  return WeaponIcons::Of(world).Get(iconName);
}

const engine::Sprite& StarIcon(engine::World& world) { return WeaponIcons::Of(world).Star(); }

}  // namespace game::screens
