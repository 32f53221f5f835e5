#pragma once

#include "engine/routines/Routine.h"
#include "game/ui/GUIBase.h"

#include <array>
#include <vector>

namespace engine {
class Button;
class Image;
class Node;
}  // namespace engine

namespace game {

// The game's own five-star rating popup. A tap on a star lights it and the
// ones before it; five stars also ask the store for its review dialog; the
// popup closes itself shortly after any tap.
class UIRating : public DUroreduvi::GUI::GUIBase {
 public:
  static constexpr int kStarCount = 5;
  static constexpr float kStoreReviewDelay = 0.5f;  // game seconds before the store is asked
  static constexpr float kCloseDelay = 0.5f;        // real seconds from a tap to closing

  // ---- authored ----
  std::vector<engine::Image*> activeStars;  // the lit stars, first star first
  std::array<engine::Button*, kStarCount> starButtons{};
  engine::Button* closeButton = nullptr;

  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  // index 0..4, bound to the five stars.
  void OnStarPressed(int index);
  void OnCloseBtn();

  static void Build(engine::Node& root);

 private:
  engine::Routine CloseLater();
  void LightStars(int lastLit);

  engine::RoutineHandle closing;
};

}  // namespace game
