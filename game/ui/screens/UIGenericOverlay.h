#pragma once

#include "game/ui/GUIBase.h"

namespace engine {
class Node;
}

namespace game {

// A plain shade over everything that takes every tap, for the moments the
// game must not be touched (a video about to open, a level being swapped).
// Only the framework's show and hide.
class UIGenericOverlay : public DUroreduvi::GUI::GUIBase {
 public:
  static void Build(engine::Node& root);
};

}  // namespace game
