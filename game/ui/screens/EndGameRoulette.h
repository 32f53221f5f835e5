#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/tween/Tweener.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Logger;
class Node;
class RectTransform;
class World;
}  // namespace engine

namespace game {

// The authored swing of the end screen's roulette. Angles are degrees about z,
// positive towards the left border.
struct RouletteSettings {
  float leftBorderAngle = 60.0f;
  float rightBorderAngle = -60.0f;
  // Walked in order: the first threshold the needle is above gives its multiplier.
  std::vector<float> bonusAngles{36.0f, 12.0f, -12.0f, -36.0f, -90.0f};
  std::vector<float> bonusMultipliers{2.0f, 3.0f, 5.0f, 3.0f, 2.0f};
  // 1: from the left border to the right border in one second.
  float rollingSpeed = 1.0f;

  static constexpr const char* kPath = "config/screens/roulette.json";

  // The file under the content root; the built-in values above when it is
  // missing, and for any entry that is malformed (logged).
  static RouletteSettings Load(engine::World& world);
  // Parses the file's text; malformed entries keep their defaults and are logged.
  static RouletteSettings FromText(const std::string& text, engine::Logger& log);
};

// A needle swinging over a row of multipliers. It swings from the moment it
// becomes active until StopRolling; the claim reads the multiplier under it.
class EndGameRoulette : public engine::Component {
 public:
  // ---- settings ----
  engine::RectTransform* arrow = nullptr;  // the needle, turned about z
  float leftBorderAngle = 60.0f;
  float rightBorderAngle = -60.0f;
  std::vector<float> bonusAngles;
  std::vector<float> bonusMultipliers;
  float rollingSpeed = 1.0f;

  // ---- state ----
  engine::TweenId rollingSequence = engine::kNoTween;
  float currentMultiplier = 1.0f;
  // One listener each; the owning screen sets them on every show.
  std::function<void(float)> onStopRolling;
  std::function<void(float)> onRouletteMultiplierChanged;

  void Apply(const RouletteSettings& settings);

  // Restarts the swing from the needle at 0: left border, 0, right border, 0,
  // each leg linear in 0.5 / rollingSpeed seconds, 100 times over.
  void StartRolling();
  // Kills the swing where it stands and reports the multiplier under the needle.
  void StopRolling();
  bool IsRolling() const;
  // The multiplier under the needle: the first bonus angle the needle is above
  // (in list order) gives it; none gives 1.
  float GetCurrentBonusMultiplier() const;
  // The needle back to 0.
  void _Reset();

  // The roulette card: the zones on an arc, their labels and the needle,
  // centred at `offset` from the parent's centre, with the settings from
  // content (or the built-in ones).
  static EndGameRoulette& Build(engine::World& world, engine::Node& parent, const std::string& name,
                                glm::vec2 offset);

  static constexpr int kSwingRepeats = 100;

 protected:
  // Every activation starts a fresh swing, so a screen kept between levels
  // swings again on its next win.
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void KillSwing();
  void RefreshMultiplier(bool always);
};

}  // namespace game
