/*
 * Drives one widget property from a curve. PlayGUIAnimation records the widget's pose and applies
 * a first sample, then each Update advances the time and hands the curve value to Apply. Apply
 * computes position, rotation, scale or alpha from the recorded pose rather than from the current
 * one, so error does not build up over frames. The playing flag gates both Update and
 * ForceEndAnim.
 */
#include "game/ui/GUIAnimation.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <any>
#include <cmath>

namespace DUroreduvi::GUI {

namespace {
// The pointer form of any_cast yields null on a type mismatch, so an int 1 is ignored and the
// fallback is kept.
bool BoolAt(const GUIParams& parameter, size_t index, bool fallback) {
  if (index >= parameter.size()) return fallback;
  if (const bool* value = std::any_cast<bool>(&parameter[index])) return *value;
  return fallback;
}
}  // namespace

void GUIAnimation::PlayGUIAnimation(const GUIParams& parameter) {
  isReverseAnim = BoolAt(parameter, 0, isReverseAnim);
  isResetPos = BoolAt(parameter, 1, isResetPos);
  isPlayCoroutine = BoolAt(parameter, 2, isPlayCoroutine);
  if (auto* rect = GetComponent<engine::RectTransform>()) {
    startPosition = rect->anchoredPosition;
    startRotation = rect->rotation;
    startScale = rect->localScale;
  }
  if (auto* graphic = GetComponent<engine::Graphic>()) startAlpha = graphic->color.a;
  playing = true;
  elapsed = 0.0f;
  playedLoops = 0;
  AnimationBeginEvent.Invoke();
  Apply(curve.Evaluate(isReverseAnim ? curve.Duration() : 0.0f));
}

void GUIAnimation::ForceEndAnim() {
  // A finished animation also returns here, so its last pose stays even with isResetPos set.
  if (!playing) return;
  playing = false;
  if (isResetPos) {
    if (auto* rect = GetComponent<engine::RectTransform>()) {
      rect->anchoredPosition = startPosition;
      rect->rotation = startRotation;
      rect->localScale = startScale;
    }
    if (auto* graphic = GetComponent<engine::Graphic>()) graphic->color.a = startAlpha;
  }
}

void GUIAnimation::Update() {
  if (!playing) return;
  elapsed += GetWorld().GetTime().deltaTime;
  const float duration = std::max(curve.Duration(), 1e-4f);
  const bool lapDone = elapsed >= duration;
  const float t = std::min(elapsed, duration);
  const float first = curve.keys.empty() ? 0.0f : curve.keys.front().time;
  // With keys from 2 to 5 and 1 second elapsed, forward play samples time 3 and reverse play
  // samples 2 + 3 - 1 = 4.
  Apply(curve.Evaluate(first + (isReverseAnim ? duration - t : t)));
  if (!lapDone) return;
  ++playedLoops;
  // Several with loopCount 3 ends after the third lap, as 3 < 3 fails; a loopCount of 0 or 1 still
  // plays one lap.
  const bool again = playType == GUIAnimPlayType::Loop || (playType == GUIAnimPlayType::Several && playedLoops < loopCount);
  if (again) {
    elapsed = 0.0f;
    return;
  }
  playing = false;
  AnimationEndEvent.Invoke();
}

void GUIAnimation::Apply(float c) {
  auto* rect = GetComponent<engine::RectTransform>();
  switch (animType) {
    case GUIAnimType::MoveHorizontal:
      if (rect != nullptr) rect->anchoredPosition = startPosition + engine::Vector2(moveDistance * c, 0.0f);
      break;
    case GUIAnimType::MoveVertical:
      if (rect != nullptr) rect->anchoredPosition = startPosition + engine::Vector2(0.0f, moveDistance * c);
      break;
    case GUIAnimType::MoveToWorldPos:
    case GUIAnimType::MoveToLocalPos:
      if (rect != nullptr) rect->anchoredPosition = glm::mix(startPosition, engine::Vector2(moveTo), c);
      break;
    case GUIAnimType::RotateX:
      // The flat UI shows a turn as a shrinking side: 60 degrees halves the height, since cos 60
      // is 0.5.
      if (rect != nullptr) rect->localScale.y = startScale.y * std::cos(rotAngle * c * engine::kDeg2Rad);
      break;
    case GUIAnimType::RotateY:
      if (rect != nullptr) rect->localScale.x = startScale.x * std::cos(rotAngle * c * engine::kDeg2Rad);
      break;
    case GUIAnimType::RotateZ:
      if (rect != nullptr) rect->rotation = startRotation + rotAngle * c;
      break;
    case GUIAnimType::Zoom:
      if (rect != nullptr) rect->localScale = startScale * (1.0f + (zoomScale - 1.0f) * c);
      break;
    case GUIAnimType::Blink:
    case GUIAnimType::Gradient:
      // With showingPercent 0.2, c = 1 leaves a fifth of the starting alpha and c = 0 leaves all
      // of it.
      if (auto* graphic = GetComponent<engine::Graphic>()) graphic->color.a = startAlpha * (1.0f - c * (1.0f - showingPercent));
      break;
    case GUIAnimType::ScrollInt:
      if (auto* text = GetComponent<engine::Text>()) {
        text->text = std::to_string(static_cast<int>(std::lround(fromInt + (toInt - fromInt) * c)));
      }
      break;
    case GUIAnimType::ScrollFloat:
      if (auto* text = GetComponent<engine::Text>()) text->text = fmt::format("{:.1f}", fromFloat + (toFloat - fromFloat) * c);
      break;
    case GUIAnimType::None:
      break;
  }
}

}  // namespace DUroreduvi::GUI
