#include "game/ui/effects/EarnCoinEffect.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/random/RandomSource.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace game {

namespace {

// One value of a coin over the flight's timeline: steps that each run from
// where the previous one ended, each on the tweens' default out-quad curve.
// The flight lays them out the way a sequence of appended and joined tweens
// would, and one in-quint tween drives the timeline as a whole.
template <class T>
struct Track {
  struct Step {
    float at = 0.0f;
    float duration = 0.0f;
    T from{};
    T to{};
  };
  T initial{};
  std::vector<Step> steps;

  void To(float at, float duration, T to) {
    const T from = steps.empty() ? initial : steps.back().to;
    steps.push_back({at, duration, from, to});
  }
  T At(float time) const {
    T value = initial;
    for (const Step& step : steps) {
      if (time < step.at) break;
      const float t = step.duration > 0.0f ? std::clamp((time - step.at) / step.duration, 0.0f, 1.0f) : 1.0f;
      value = step.from + (step.to - step.from) * engine::Evaluate(engine::Ease::OutQuad, t);
    }
    return value;
  }
};

struct CoinFlight {
  Track<float> scale;
  Track<float> alpha;
  Track<glm::vec2> position;
  Track<float> rotation;
  float duration = 0.0f;
};

// The burst and the flight of one coin: appear scattered around the start,
// then fly into the counter while turning back, fading a little and shrinking.
CoinFlight PlanFlight(engine::RandomSource& random, glm::vec2 start, glm::vec2 target, float startAlpha,
                      float scatterRadius) {
  CoinFlight flight;
  flight.scale.initial = 0.0f;
  flight.alpha.initial = startAlpha;
  flight.position.initial = start;
  flight.rotation.initial = 0.0f;

  const float startDelay = random.Range(0.0f, 0.2f);
  const glm::vec2 scatter{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
  const float turn = static_cast<float>(random.Range(-360, 360));
  const float travel = random.Range(1.4f, 1.5f);

  // The transparent start doubles as the random delay.
  flight.alpha.To(0.0f, startDelay, 0.0f);
  float t = startDelay;
  // The burst.
  flight.scale.To(t, 0.15f, 1.0f);
  flight.alpha.To(t, 0.02f, 1.0f);
  flight.position.To(t, 0.3f, start + scatter * scatterRadius);
  flight.rotation.To(t, 0.03f, turn);
  t += 0.3f;
  flight.alpha.To(t, 0.025f, 1.0f);
  t += 0.025f;
  // Into the counter.
  flight.position.To(t, travel, target);
  flight.rotation.To(t, 1.0f, 0.0f);
  flight.alpha.To(t, 1.5f, 0.8f);
  flight.scale.To(t, 1.5f, 0.4f);
  t += 1.5f;
  flight.alpha.To(t, 0.1f, 0.0f);
  flight.duration = t + 0.1f;
  return flight;
}

// Where a rect's pivot would sit, in its own anchoredPosition terms, to land on a screen pixel.
glm::vec2 AnchoredPositionAt(engine::RectTransform& rect, glm::vec2 pixel) {
  const glm::vec2 kept = rect.anchoredPosition;
  rect.SetScreenPosition(pixel);
  const glm::vec2 position = rect.anchoredPosition;
  rect.anchoredPosition = kept;
  return position;
}

glm::vec2 ScreenPositionOf(const engine::Node* node) {
  if (node == nullptr) return glm::vec2(0.0f);
  if (const auto* rect = node->GetComponent<engine::RectTransform>()) return rect->GetScreenPosition();
  return glm::vec2(0.0f);
}

}  // namespace

void EarnCoinEffect::CreatCoins(int32_t totalCoin, std::function<void()> callback) {
  // A new flight never swallows the reward of one still in the air.
  if (!coins.empty() || !flights.empty()) FinishFlight();

  action = std::move(callback);
  coins.clear();
  flights.clear();
  m_finishCounter = 0;
  engine::World& world = GetWorld();
  engine::Node* parent = tfParent != nullptr ? tfParent : &GetNode();
  if (totalCoin <= 0) {
    FinishFlight();
    return;
  }

  const glm::vec2 startPixel = ScreenPositionOf(goStart);
  const glm::vec2 targetPixel = ScreenPositionOf(goTarget != nullptr ? goTarget : goStart);
  const glm::vec2 size = diamondImage != nullptr && diamondImage->GetRectTransform() != nullptr
                             ? diamondImage->GetRectTransform()->sizeDelta
                             : glm::vec2(72.0f);
  const glm::vec4 color = diamondImage != nullptr ? diamondImage->color : glm::vec4(1.0f, 0.84f, 0.2f, 1.0f);

  for (int32_t i = 0; i < totalCoin; ++i) {
    engine::Node& coin = engine::CreateUiNode(world, fmt::format("Coin{}", i), parent);
    engine::RectTransform& rect = *coin.GetComponent<engine::RectTransform>();
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = size;
    engine::Image& image = coin.AddComponent<engine::Image>();
    if (diamondImage != nullptr) {
      image.sprite = diamondImage->sprite;
      image.preserveAspect = diamondImage->preserveAspect;
    }
    image.color = color;
    image.raycastTarget = false;
    const glm::vec2 start = AnchoredPositionAt(rect, startPixel);
    const glm::vec2 target = AnchoredPositionAt(rect, targetPixel);
    rect.anchoredPosition = start;
    rect.localScale = glm::vec2(0.0f);
    coin.SetActive(false);
    coins.push_back(&coin);

    const CoinFlight flight = PlanFlight(world.GetRandom(), start, target, color.a, scatterRadius);
    engine::UiRef<engine::RectTransform> rectRef(rect);
    engine::UiRef<engine::Image> imageRef(image);
    engine::Node* coinNode = &coin;
    engine::Tween& tween = world.GetTweens().Float(
        0.0f, flight.duration, flight.duration, [flight, rectRef, imageRef, coinNode](float time) {
          engine::RectTransform* r = rectRef.Get();
          engine::Image* img = imageRef.Get();
          if (r == nullptr || img == nullptr) return;
          // Shown once its flight starts, still at scale 0.
          if (!coinNode->IsActiveSelf()) coinNode->SetActive(true);
          r->localScale = glm::vec2(flight.scale.At(time));
          r->anchoredPosition = flight.position.At(time);
          r->rotation = flight.rotation.At(time);
          img->color.a = flight.alpha.At(time);
        });
    // The whole flight runs on one in-quint curve: a slow gather, then a rush.
    tween.SetEase(engine::Ease::InQuint).SetUpdate(true).SetTarget(&coin).OnComplete([this] { CoinMoveComplete(); });
    flights.push_back(tween.Id());
  }
}

void EarnCoinEffect::CoinMoveComplete() {
  ++m_finishCounter;
  if (m_finishCounter < static_cast<int32_t>(coins.size())) return;
  FinishFlight();
}

void EarnCoinEffect::FinishFlight() {
  // Everything of this flight is taken out first: the callback may start another.
  std::function<void()> callback = std::move(action);
  action = nullptr;
  std::vector<engine::TweenId> running = std::move(flights);
  std::vector<engine::Node*> images = std::move(coins);
  flights.clear();
  coins.clear();
  m_finishCounter = 0;
  if (callback) callback();
  RemoveCoins(running, images);
}

void EarnCoinEffect::RemoveCoins(const std::vector<engine::TweenId>& running,
                                 const std::vector<engine::Node*>& images) {
  engine::World& world = GetWorld();
  for (engine::TweenId id : running) world.GetTweens().Kill(id);
  for (engine::Node* coin : images) {
    if (!coin->IsDestroyed()) world.Destroy(*coin);
  }
}

void EarnCoinEffect::OnDestroy() {
  // The coins go with the screen; their tweens must not call back into it.
  action = nullptr;
  for (engine::TweenId id : flights) GetWorld().GetTweens().Kill(id);
  flights.clear();
  coins.clear();
}

}  // namespace game
