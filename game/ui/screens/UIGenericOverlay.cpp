/*
 * Builds the waiting shade as one node tree of canvas, screen component, backdrop and centred
 * notice; there is no other logic here.
 */
#include "game/ui/screens/UIGenericOverlay.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/screens/ScreenKit.h"

namespace game {

using namespace screens;

void UIGenericOverlay::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  // Above the popups, below nothing: while it is up no screen takes a tap.
  root.AddComponent<engine::Canvas>().sortingOrder = 60;
  root.AddComponent<UIGenericOverlay>();
  AddBackdrop(world, root, "Shade", {0.02f, 0.03f, 0.08f, 0.86f});
  // Added before the pill and 16 units larger each way, so 8 units of rim show on every side.
  AddPanel(world, root, "WaitRim", {0.5f, 0.5f}, {0.0f, 0.0f}, {576.0f, 156.0f}, kCardRim);
  AddPanel(world, root, "WaitPill", {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 140.0f}, kCardBody);
  AddLabel(world, root, "Wait", "Please wait...", {0.5f, 0.5f}, {0.0f, 0.0f}, {540.0f, 120.0f}, 64.0f, kInk);
}

}  // namespace game
