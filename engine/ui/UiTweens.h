#pragma once

#include "engine/tween/TweenManager.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

// Tweens of UI values for show and hide animations, progress bars and coin
// flights. Each belongs to its component's node (KillTarget(&node) stops it)
// and stops quietly when that node is destroyed; the usual settings (ease,
// delay, loops, real time for a paused game) chain on the returned tween.
Tween& TweenAlpha(TweenManager& tweens, CanvasGroup& group, float alpha, float duration);
Tween& TweenColor(TweenManager& tweens, Graphic& graphic, glm::vec4 color, float duration);
// Only the graphic's alpha.
Tween& TweenFade(TweenManager& tweens, Graphic& graphic, float alpha, float duration);
Tween& TweenFillAmount(TweenManager& tweens, Image& image, float fillAmount, float duration);
Tween& TweenAnchoredPosition(TweenManager& tweens, RectTransform& rect, glm::vec2 anchoredPosition, float duration);
// The pivot towards a screen pixel, whatever the parents' layout (coin flights to a counter).
Tween& TweenScreenPosition(TweenManager& tweens, RectTransform& rect, glm::vec2 pixel, float duration);
Tween& TweenScale(TweenManager& tweens, RectTransform& rect, glm::vec2 scale, float duration);
Tween& TweenRotation(TweenManager& tweens, RectTransform& rect, float degrees, float duration);
Tween& TweenSize(TweenManager& tweens, RectTransform& rect, glm::vec2 sizeDelta, float duration);

}  // namespace engine
