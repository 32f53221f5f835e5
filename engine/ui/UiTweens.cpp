/*
 * Builds tweens that animate one value of a UI component. Each function hands the tween manager a
 * getter, a setter and an end value, then ties the tween to the component's node. Plain float and
 * vec2 members share two templates, while colours and screen positions have accessors of their
 * own.
 */
#include "engine/ui/UiTweens.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// A float member of a UI component, read and written through a UiRef so a
// tween outliving the component does nothing instead of writing freed memory.
template <class T>
Tween& FloatOf(TweenManager& tweens, T& component, float T::*member, float end, float duration) {
  // The lambdas copy this reference, so they do not depend on `component` once the function has
  // returned.
  UiRef<T> ref(component);
  // With the component gone the getter yields zero, which does no harm because the setter then
  // drops whatever is computed from it.
  Tween& tween = tweens.To([ref, member] { return ref ? ref.Get()->*member : 0.0f; },
                           [ref, member](float v) {
                             if (T* c = ref.Get()) c->*member = v;
                           },
                           end, duration);
  return tween.SetTarget(&component.GetNode());
}

// A vec2 travels through the manager as a vec3: an end of (30, 40) is passed as (30, 40, 0), and
// the setter discards z.
template <class T>
Tween& Vec2Of(TweenManager& tweens, T& component, glm::vec2 T::*member, glm::vec2 end, float duration) {
  UiRef<T> ref(component);
  Tween& tween = tweens.To([ref, member] { return ref ? glm::vec3(ref.Get()->*member, 0.0f) : glm::vec3(0.0f); },
                           [ref, member](glm::vec3 v) {
                             if (T* c = ref.Get()) c->*member = glm::vec2(v);
                           },
                           glm::vec3(end, 0.0f), duration);
  return tween.SetTarget(&component.GetNode());
}

}  // namespace

Tween& TweenAlpha(TweenManager& tweens, CanvasGroup& group, float alpha, float duration) {
  // The canvas walk multiplies a group's alpha into the nodes below it, so this fades the group's
  // whole subtree, except for nested canvases, which are walked on their own.
  return FloatOf(tweens, group, &CanvasGroup::alpha, alpha, duration);
}

Tween& TweenColor(TweenManager& tweens, Graphic& graphic, glm::vec4 color, float duration) {
  UiRef<Graphic> ref(graphic);
  // All four channels move, so an end colour with a different alpha also fades the graphic.
  Tween& tween = tweens.To([ref] { return ref ? ref->color : glm::vec4(0.0f); },
                           [ref](glm::vec4 v) {
                             if (Graphic* g = ref.Get()) g->color = v;
                           },
                           color, duration);
  return tween.SetTarget(&graphic.GetNode());
}

Tween& TweenFade(TweenManager& tweens, Graphic& graphic, float alpha, float duration) {
  UiRef<Graphic> ref(graphic);
  // The accessors carry the whole colour although only an end alpha is given. A TweenColor running
  // on the same graphic writes the same field, and the later write wins.
  Tween& tween = tweens.Fade([ref] { return ref ? ref->color : glm::vec4(0.0f); },
                             [ref](glm::vec4 v) {
                               if (Graphic* g = ref.Get()) g->color = v;
                             },
                             alpha, duration);
  return tween.SetTarget(&graphic.GetNode());
}

Tween& TweenFillAmount(TweenManager& tweens, Image& image, float fillAmount, float duration) {
  // The end value is passed on as given; no range is enforced here.
  return FloatOf(tweens, image, &Image::fillAmount, fillAmount, duration);
}

Tween& TweenAnchoredPosition(TweenManager& tweens, RectTransform& rect, glm::vec2 anchoredPosition, float duration) {
  return Vec2Of(tweens, rect, &RectTransform::anchoredPosition, anchoredPosition, duration);
}

Tween& TweenScreenPosition(TweenManager& tweens, RectTransform& rect, glm::vec2 pixel, float duration) {
  UiRef<RectTransform> ref(rect);
  // Works on the computed screen position instead of a stored member. The end is a fixed pixel, so
  // it does not follow a target that moves while the tween runs.
  Tween& tween = tweens.To([ref] { return ref ? glm::vec3(ref->GetScreenPosition(), 0.0f) : glm::vec3(0.0f); },
                           [ref](glm::vec3 v) {
                             if (RectTransform* r = ref.Get()) r->SetScreenPosition(glm::vec2(v));
                           },
                           glm::vec3(pixel, 0.0f), duration);
  return tween.SetTarget(&rect.GetNode());
}

Tween& TweenScale(TweenManager& tweens, RectTransform& rect, glm::vec2 scale, float duration) {
  return Vec2Of(tweens, rect, &RectTransform::localScale, scale, duration);
}

Tween& TweenRotation(TweenManager& tweens, RectTransform& rect, float degrees, float duration) {
  // The angle is an ordinary number, not wrapped at 360: going from 350 to 10 turns back through
  // 340 degrees instead of ahead by 20.
  return FloatOf(tweens, rect, &RectTransform::rotation, degrees, duration);
}

Tween& TweenSize(TweenManager& tweens, RectTransform& rect, glm::vec2 sizeDelta, float duration) {
  return Vec2Of(tweens, rect, &RectTransform::sizeDelta, sizeDelta, duration);
}

}  // namespace engine
