/*
 * Checks a coin flight: coins are spawned on a layer, flown from a start node to a target node,
 * and a callback reports the landing. The fixture builds one canvas with the start, the target,
 * the layer and an inactive template coin. The tests launch flights with CreatCoins, let frames or
 * seconds pass, and watch the callback count, the coin list and the children of the layer.
 */
#include "game/ui/effects/EarnCoinEffect.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game::EarnCoinEffect;

class EarnCoinEffectTest : public testsupport::WorldFixture {
 protected:
  void SetUp() override {
    world->GetInput().SetScreenSize(1080, 1920);
    engine::Node& root = engine::CreateUiNode(*world, "Canvas");
    root.AddComponent<engine::Canvas>();
    start = &Place(root, "Start", {-200.0f, -300.0f});
    target = &Place(root, "Target", {350.0f, 850.0f});
    layer = &engine::CreateUiNode(*world, "Layer", &root);
    layer->GetComponent<engine::RectTransform>()->Stretch();
    effect = &layer->AddComponent<EarnCoinEffect>();
    engine::Node& coin = Place(*layer, "diamondImage", {0.0f, 0.0f});
    coin.AddComponent<engine::Image>().color = {1.0f, 0.8f, 0.2f, 1.0f};
    // The template is itself a child of the layer, so it is part of childrenBefore and must still
    // be there after a flight.
    coin.SetActive(false);
    effect->tfParent = layer;
    effect->goStart = start;
    effect->goTarget = target;
    effect->diamondImage = coin.GetComponent<engine::Image>();
    // The baseline is read after one frame, so whatever the effect does to the layer in that first
    // frame is already counted.
    Steps(1);
    childrenBefore = layer->GetChildCount();
  }

  engine::Node& Place(engine::Node& parent, const char* name, glm::vec2 position) {
    engine::Node& node = engine::CreateUiNode(*world, name, &parent);
    auto* rect = node.GetComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = {80.0f, 80.0f};
    return node;
  }

  // Screen positions are compared because the coins hang under the layer while start and target
  // hang under the canvas root, so their anchored positions have different parents.
  static glm::vec2 ScreenOf(const engine::Node& node) {
    return node.GetComponent<engine::RectTransform>()->GetScreenPosition();
  }

  engine::Node* start = nullptr;
  engine::Node* target = nullptr;
  engine::Node* layer = nullptr;
  EarnCoinEffect* effect = nullptr;
  size_t childrenBefore = 0;
};

TEST_F(EarnCoinEffectTest, TenCoinsCallBackOnceAfterTheLastLandsAndLeaveNothingBehind) {
  int calls = 0;
  effect->CreatCoins(10, [&calls] { ++calls; });
  ASSERT_EQ(effect->coins.size(), 10u);
  EXPECT_EQ(layer->GetChildCount(), childrenBefore + 10);
  // The quickest coin needs 1.925 s of its timeline.
  Simulate(1.9f);
  // At 1.9 s not even the quickest coin is down; the next 0.3 s reach 2.2 s, by when all ten must
  // have landed and been removed.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(effect->IsFlying());
  Simulate(0.3f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(effect->IsFlying());
  EXPECT_EQ(layer->GetChildCount(), childrenBefore);
  Simulate(2.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(EarnCoinEffectTest, CoinsStartHiddenAtTheStartAppearAndEndOnTheTarget) {
  bool landed = false;
  effect->CreatCoins(10, [&landed] { landed = true; });
  for (engine::Node* coin : effect->coins) {
    EXPECT_FALSE(coin->IsActiveSelf());
    EXPECT_NEAR(glm::distance(ScreenOf(*coin), ScreenOf(*start)), 0.0f, 0.5f);
  }
  std::vector<glm::vec2> lastSeen;
  bool allShown = false;
  // The coins are read before the step, since the step that lands them also takes their nodes
  // away. lastSeen therefore holds the frame before the callback, which is why a distance of 1 is
  // allowed. The limit of 200 frames ends the loop if no callback comes.
  for (int frame = 0; frame < 200 && !landed; ++frame) {
    lastSeen.clear();
    allShown = true;
    for (engine::Node* coin : effect->coins) {
      lastSeen.push_back(ScreenOf(*coin));
      allShown = allShown && coin->IsActiveSelf();
    }
    Steps(1);
  }
  ASSERT_TRUE(landed);
  EXPECT_TRUE(allShown);
  ASSERT_EQ(lastSeen.size(), 10u);
  for (glm::vec2 position : lastSeen) EXPECT_NEAR(glm::distance(position, ScreenOf(*target)), 0.0f, 1.0f);
}

TEST_F(EarnCoinEffectTest, ANewFlightFinishesTheOneInTheAirFirst) {
  int first = 0;
  int second = 0;
  effect->CreatCoins(10, [&first] { ++first; });
  Simulate(0.5f);
  effect->CreatCoins(10, [&second] { ++second; });
  // No step has run since the second launch, so the first callback came from inside that call, and
  // the list holds just the ten new coins.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(effect->coins.size(), 10u);
  Simulate(2.5f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(layer->GetChildCount(), childrenBefore);
}

TEST_F(EarnCoinEffectTest, NoCoinsCallsBackAtOnce) {
  int calls = 0;
  effect->CreatCoins(0, [&calls] { ++calls; });
  // With nothing to land, the callback runs inside CreatCoins; no frame has passed here.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(effect->IsFlying());
}

}  // namespace
