/*
 * Builds the markers of the level strip and colours each one from the player record. Template
 * hands out a prefab whose builder is BuildMarker; the builder stores in the component the image,
 * the label, the two colours and the enlarged size, and Init later reads them. Init therefore
 * belongs after instantiation, once per fresh marker: it enlarges the current level's block but
 * has no step that shrinks it again.
 */
#include "game/ui/screens/UILevelProgressGroup.h"

#include <string>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/GSystem.h"
#include "game/tables/MapsData.h"
#include "game/ui/screens/ScreenKit.h"

namespace game {

using namespace screens;

namespace {

constexpr glm::vec4 kRim{0.03f, 0.04f, 0.12f, 0.9f};
constexpr glm::vec4 kNormalAhead{0.32f, 0.36f, 0.5f, 1.0f};
constexpr glm::vec4 kNormalPassed{0.16f, 0.74f, 0.3f, 1.0f};
constexpr glm::vec4 kBonusAhead{0.62f, 0.5f, 0.16f, 1.0f};
constexpr glm::vec4 kBonusPassed{1.0f, 0.84f, 0.2f, 1.0f};
constexpr glm::vec4 kBoss{0.88f, 0.2f, 0.18f, 1.0f};

void BuildMarker(engine::Node& root, UILevelProgressGroup::Kind kind) {
  using Kind = UILevelProgressGroup::Kind;
  engine::World& world = root.GetWorld();
  engine::RectTransform& rect = engine::EnsureRectTransform(root);
  rect.sizeDelta = glm::vec2(UILevelProgressGroup::kMarkerSize);
  UILevelProgressGroup& marker = root.AddComponent<UILevelProgressGroup>();
  const glm::vec2 centre{0.5f, 0.5f};
  // Side of the block before Init: a normal one grows from 84 to 104 when current, a bonus one
  // from 70 to 86. A boss starts at its final size.
  const float size = kind == Kind::Boss ? 104.0f : kind == Kind::Bonus ? 70.0f : 84.0f;

  // A boss level reads as a larger red block with a dark rim (never resized,
  // so the rim may be a plain panel behind it); a bonus level as a diamond.
  if (kind == Kind::Boss) {
    AddPanel(world, root, "Rim", centre, {0.0f, 0.0f}, glm::vec2(size + 14.0f), kRim).raycastTarget = false;
  }
  engine::Image& bg =
      AddPanel(world, root, "Bg", centre, {0.0f, 0.0f}, glm::vec2(size), kind == Kind::Boss ? kBoss : kNormalAhead);
  // The rotation is on the background node alone; the number is its sibling, so it stays upright
  // over the diamond.
  if (kind == Kind::Bonus) bg.GetNode().GetComponent<engine::RectTransform>()->rotation = 45.0f;
  bg.raycastTarget = false;
  marker.colorBg = &bg;
  marker.txtnumprogress = &AddLabel(world, root, "Number", "1", centre, {0.0f, 0.0f}, glm::vec2(110.0f),
                                    kind == Kind::Boss ? 56.0f : 50.0f, kInk);
  marker.colornormal = kind == Kind::Bonus ? kBonusAhead : kNormalAhead;
  marker.colorpassed = kind == Kind::Bonus ? kBonusPassed : kNormalPassed;
  // The diamond's corners reach sqrt(2) times its side.
  const float current = kind == Kind::Bonus ? 86.0f : 104.0f;
  marker.widthCurrentLevelBG = current;
  marker.heightCurrentLevelBG = current;
}

}  // namespace

void UILevelProgressGroup::Init(int /*index*/, const MapsData& level, int distance) {
  const GSystem* system = GSystem::Instance(GetWorld());
  // Without a record the player counts as being on level 1.
  const int levelMap = system != nullptr && system->userData != nullptr ? system->userData->LevelMap : 1;
  if (!level.IsBoss() && colorBg != nullptr) {
    // The current level takes the passed colour too: at LevelMap 5, levels 4 and 5 are passed and
    // level 6 is still ahead.
    colorBg->color = levelMap < level.Level ? colornormal : colorpassed;
    if (level.Level == levelMap) {
      if (auto* rect = colorBg->GetNode().GetComponent<engine::RectTransform>()) {
        rect->SetSize({widthCurrentLevelBG, heightCurrentLevelBG});
      }
    }
  }
  // With Attempt 12 and LevelMap 5 the distance is 7, so level 5 reads 13, the same number the
  // menu's title shows as Attempt + 1.
  if (txtnumprogress != nullptr) txtnumprogress->text = std::to_string(distance + level.Level + 1);
}

engine::Prefab UILevelProgressGroup::Template(Kind kind) {
  const char* name = kind == Kind::Bonus  ? "LevelMarkerBonus"
                     : kind == Kind::Boss ? "LevelMarkerBoss"
                                          : "LevelMarkerNormal";
  return engine::Prefab(name, [kind](engine::Node& root) { BuildMarker(root, kind); });
}

}  // namespace game
