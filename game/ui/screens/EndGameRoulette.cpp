/*
 * Runs a bonus wheel whose needle swings between two borders and whose angle picks a multiplier.
 * Settings come from a JSON file with built-in values as the fallback, and Build applies them
 * before it lays out the coloured zones, so the drawing and the lookup work from the same lists.
 * While enabled, a looping tween sequence turns the needle and LateUpdate reports each change of
 * multiplier. StopRolling ends the sequence first and then reads the angle where the needle
 * stands.
 */
#include "game/ui/screens/EndGameRoulette.h"

#include "engine/assets/Assets.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "engine/math/Angles.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/ui/screens/ScreenKit.h"
#include "engine/storage/BoundedJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace game {

using namespace screens;

// ---- settings ----

RouletteSettings RouletteSettings::Load(engine::World& world) {
  engine::Assets& assets = world.GetAssets();
  // A missing or unreadable file gives the built-in settings without a log line; only bad content
  // is warned about.
  if (!assets.Exists(kPath)) return {};
  const auto text = assets.ReadText(kPath);
  if (!text) return {};
  return FromText(*text, world.GetLog());
}

RouletteSettings RouletteSettings::FromText(const std::string& text, engine::Logger& log) {
  RouletteSettings settings;
  const nlohmann::json json = engine::ParseBoundedJson(text);
  if (json.is_discarded() || !json.is_object()) {
    log.Warning("Roulette: {} is not a JSON object; using the built-in swing", kPath);
    return settings;
  }
  // An absent key or a value of the wrong type leaves out as it was, so each number falls back on
  // its own.
  auto number = [&](const char* key, float& out) {
    if (!json.contains(key)) return;
    if (json[key].is_number()) {
      out = json[key].get<float>();
    } else {
      log.Warning("Roulette: {} must be a number; keeping {}", key, out);
    }
  };
  auto list = [&](const char* key, std::vector<float>& out) -> bool {
    if (!json.contains(key)) return true;
    const nlohmann::json& value = json[key];
    // The whole list is checked before out is cleared, so one bad entry cannot leave it half
    // filled. An empty array passes.
    if (!value.is_array() || !std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); })) {
      log.Warning("Roulette: {} must be a list of numbers; keeping the built-in list", key);
      return false;
    }
    out.clear();
    for (const auto& v : value) out.push_back(v.get<float>());
    return true;
  };
  number("leftBorderAngle", settings.leftBorderAngle);
  number("rightBorderAngle", settings.rightBorderAngle);
  // Read into a local first, so a zero, negative or infinite speed never reaches the settings,
  // where it would break the division in StartRolling.
  float speed = settings.rollingSpeed;
  number("rollingSpeed", speed);
  if (speed > 0.0f && std::isfinite(speed)) {
    settings.rollingSpeed = speed;
  } else {
    log.Warning("Roulette: rollingSpeed must be above 0; keeping {}", settings.rollingSpeed);
  }
  // These start as copies of the built-in lists, and an absent key counts as success. A file that
  // gives only one list is therefore accepted only when its length equals that of the other
  // built-in list.
  std::vector<float> angles = settings.bonusAngles;
  std::vector<float> multipliers = settings.bonusMultipliers;
  const bool anglesOk = list("bonusAngles", angles);
  const bool multipliersOk = list("bonusMultipliers", multipliers);
  // The two lists only make sense together.
  if (anglesOk && multipliersOk && angles.size() == multipliers.size()) {
    settings.bonusAngles = std::move(angles);
    settings.bonusMultipliers = std::move(multipliers);
  } else if (anglesOk && multipliersOk) {
    log.Warning("Roulette: bonusAngles has {} entries and bonusMultipliers {}; keeping the built-in lists",
                angles.size(), multipliers.size());
  }
  return settings;
}

// ---- widget ----

void EndGameRoulette::Apply(const RouletteSettings& settings) {
  leftBorderAngle = settings.leftBorderAngle;
  rightBorderAngle = settings.rightBorderAngle;
  bonusAngles = settings.bonusAngles;
  bonusMultipliers = settings.bonusMultipliers;
  rollingSpeed = settings.rollingSpeed;
}

void EndGameRoulette::KillSwing() {
  // Clearing the id afterwards makes repeated calls harmless, as when StopRolling is followed by
  // OnDisable.
  if (rollingSequence != engine::kNoTween) GetWorld().GetTweens().Kill(rollingSequence);
  rollingSequence = engine::kNoTween;
}

void EndGameRoulette::StartRolling() {
  KillSwing();
  if (arrow == nullptr) return;
  // Each loop replays from the start values its legs read, so the needle starts at rest.
  arrow->rotation = 0.0f;
  const float speed = rollingSpeed > 0.0f ? rollingSpeed : 1.0f;
  // Each of the four legs lasts d, so a full swing takes 2 / speed: at speed 1 the legs last 0.5
  // and the swing 2, at speed 2 they last 0.25 and 1.
  const float d = 0.5f / speed;
  engine::TweenManager& tweens = GetWorld().GetTweens();
  engine::Sequence& swing = tweens.NewSequence();
  // The last leg ends at 0, where the first began, so restarting the loop causes no jump.
  for (float angle : {leftBorderAngle, 0.0f, rightBorderAngle, 0.0f}) {
    swing.Append(engine::TweenRotation(tweens, *arrow, angle, d).SetEase(engine::Ease::Linear));
  }
  swing.SetLoops(kSwingRepeats, engine::LoopType::Restart).SetTarget(&arrow->GetNode());
  rollingSequence = swing.Id();
}

void EndGameRoulette::StopRolling() {
  KillSwing();
  const float multiplier = GetCurrentBonusMultiplier();
  // Stored without calling onRouletteMultiplierChanged; the next LateUpdate finds the same value
  // and stays silent too.
  currentMultiplier = multiplier;
  if (onStopRolling) {
    // A listener may replace itself; call a copy.
    const auto listener = onStopRolling;
    listener(multiplier);
  }
}

bool EndGameRoulette::IsRolling() const {
  // The id alone is not enough: only KillSwing clears it, so it can outlast a sequence that has
  // ended by itself.
  return rollingSequence != engine::kNoTween && GetWorld().GetTweens().IsActive(rollingSequence);
}

float EndGameRoulette::GetCurrentBonusMultiplier() const {
  if (arrow == nullptr) return 1.0f;
  float a = engine::NormalizeAngle(arrow->rotation);
  // Brings angles right of rest below zero, to compare with the signed lists: with a left border
  // of 60, a reading of 300 becomes -60 while 45 stays.
  if (a > leftBorderAngle) a -= 360.0f;
  const size_t count = std::min(bonusAngles.size(), bonusMultipliers.size());
  for (size_t i = 0; i < count; ++i) {
    // The first angle below the needle wins, so bonusAngles must run from high to low. With angles
    // {30, -30} and multipliers {2, 5}, a needle at 45 gives 2, at 0 gives 5, and at -45 falls
    // through to 1. Exactly 30 belongs to the next zone and gives 5.
    if (a > bonusAngles[i]) return bonusMultipliers[i];
  }
  return 1.0f;
}

void EndGameRoulette::_Reset() {
  if (arrow != nullptr) arrow->rotation = 0.0f;
}

void EndGameRoulette::OnEnable() {
  StartRolling();
  // Runs after the needle is back at rest and forces a call, so the listener gets a starting value
  // even if the multiplier is unchanged.
  RefreshMultiplier(true);
}

void EndGameRoulette::OnDisable() { KillSwing(); }

void EndGameRoulette::LateUpdate() { RefreshMultiplier(false); }

void EndGameRoulette::RefreshMultiplier(bool always) {
  const float multiplier = GetCurrentBonusMultiplier();
  if (!always && multiplier == currentMultiplier) return;
  // Stored before the listener runs, so a listener that causes another refresh does not get the
  // same change twice.
  currentMultiplier = multiplier;
  if (onRouletteMultiplierChanged) {
    const auto listener = onRouletteMultiplierChanged;
    listener(multiplier);
  }
}

// ---- layout ----

namespace {

constexpr glm::vec2 kCardSize{980.0f, 450.0f};
constexpr float kHubY = -185.0f;  // the needle's pivot, from the card's centre
// Tiles span 250 to 400 from the hub. With the hub 185 below the centre, the middle tile tops out
// at 215, just inside the card's half height of 225.
constexpr float kInnerRadius = 250.0f;
constexpr float kBand = 150.0f;

glm::vec4 ZoneColor(float multiplier) {
  if (multiplier >= 5.0f) return {0.93f, 0.33f, 0.2f, 1.0f};
  if (multiplier >= 3.0f) return {0.98f, 0.6f, 0.16f, 1.0f};
  if (multiplier >= 2.0f) return kGreen;
  if (multiplier > 1.0f) return {0.2f, 0.62f, 0.86f, 1.0f};
  return {0.36f, 0.4f, 0.5f, 1.0f};
}

// A rectangle turned about a point below it, so a row of them reads as a fan.
engine::Node& FanTile(engine::World& world, engine::Node& parent, const std::string& name, float midAngle,
                      float width, float inner, float band, glm::vec4 color) {
  engine::Image& image = AddPanel(world, parent, name, {0.5f, 0.5f}, {0.0f, kHubY}, {width, band}, color);
  auto& rect = *image.GetNode().GetComponent<engine::RectTransform>();
  // The pivot is a fraction of the tile's height: -250 / 150 is about -1.67, which puts it 250
  // units below the lower edge, on the hub. The position is set again because it refers to the
  // pivot.
  rect.pivot = {0.5f, -inner / band};
  rect.anchoredPosition = {0.0f, kHubY};
  rect.rotation = midAngle;
  return image.GetNode();
}

}  // namespace

EndGameRoulette& EndGameRoulette::Build(engine::World& world, engine::Node& parent, const std::string& name,
                                        glm::vec2 offset) {
  engine::Image& card = AddCard(world, parent, name, offset, kCardSize);
  engine::Node& node = card.GetNode();
  EndGameRoulette& roulette = node.AddComponent<EndGameRoulette>();
  roulette.Apply(RouletteSettings::Load(world));

  // The zones between the borders, one per multiplier that the needle can reach.
  const float left = roulette.leftBorderAngle;
  const float right = roulette.rightBorderAngle;
  float upper = left;
  const size_t count = std::min(roulette.bonusAngles.size(), roulette.bonusMultipliers.size());
  auto zone = [&](float from, float to, float multiplier, size_t index) {
    const float span = from - to;
    if (span <= 0.5f) return;
    const float mid = 0.5f * (from + to);
    // The chord of the zone at the middle of the band, radius 325, less 8 for a gap. A span of 30
    // degrees gives 650 * sin(15), about 168, so a width of 160.
    const float width = 2.0f * (kInnerRadius + 0.5f * kBand) * std::sin(glm::radians(0.5f * span)) - 8.0f;
    engine::Node& tile = FanTile(world, node, fmt::format("Zone{}", index), mid, width, kInnerRadius, kBand,
                                 ZoneColor(multiplier));
    AddLabel(world, tile, "Label", fmt::format("x{}", multiplier), {0.5f, 0.5f}, {0.0f, 0.0f}, {width + 40.0f, kBand},
             std::clamp(width * 0.42f, 48.0f, 64.0f), kInk);
  };
  for (size_t i = 0; i < count && upper > right; ++i) {
    // Walks down from the left border by the same first-match rule as the lookup. With borders 60
    // and -60 and angles {30, -30}, the zones are 60 to 30 and 30 to -30. An entry out of order
    // adds no zone and leaves upper alone.
    const float lower = std::max(roulette.bonusAngles[i], right);
    if (lower < upper) zone(upper, lower, roulette.bonusMultipliers[i], i);
    upper = std::min(upper, lower);
  }
  // What no entry covers pays 1, like the lookup's fallback; in that example, -30 to -60.
  if (upper > right) zone(upper, right, 1.0f, count);

  // The needle: pivot at its foot, on the hub.
  engine::Image& needle = AddPanel(world, node, "arrow", {0.5f, 0.5f}, {0.0f, kHubY}, {22.0f, kInnerRadius - 10.0f}, kInk);
  auto& needleRect = *needle.GetNode().GetComponent<engine::RectTransform>();
  needleRect.pivot = {0.5f, 0.0f};
  // A child of the needle, so it turns along with it.
  AddPanel(world, needle.GetNode(), "Tip", {0.5f, 1.0f}, {0.0f, -25.0f}, {22.0f, 50.0f}, kGold);
  roulette.arrow = &needleRect;
  engine::Image& hub = AddPanel(world, node, "Hub", {0.5f, 0.5f}, {0.0f, kHubY}, {70.0f, 70.0f}, kGold);
  hub.GetNode().GetComponent<engine::RectTransform>()->rotation = 45.0f;
  return roulette;
}

}  // namespace game
