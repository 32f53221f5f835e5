#pragma once

#include "engine/ui/UiBehaviour.h"

namespace engine {

// Settings for a whole subtree: alpha multiplies into everything drawn below
// (screens fade by tweening it), interactable false disables every widget
// below, blocksRaycasts false lets the pointer pass through the subtree.
// Nested groups multiply their alphas and combine their flags.
class CanvasGroup : public UiBehaviour {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace engine
