#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "game/ui/AnimationCurve.h"
#include "game/ui/GUIEvent.h"
#include "game/ui/GUIName.h"

namespace DUroreduvi::GUI {

enum class GUIAnimType {
  None = 0, MoveHorizontal = 1, MoveVertical = 2, MoveToWorldPos = 3, MoveToLocalPos = 4, RotateX = 5, RotateY = 6,
  RotateZ = 7, Zoom = 8, Blink = 9, Gradient = 10, ScrollInt = 11, ScrollFloat = 12
};
enum class GUIAnimPlayType { Once = 0, Several = 1, Loop = 2 };

// A decoration on one widget of a screen: starts when the screen shows (with
// autoPlay) and stops when it hides. Moves, turns and zooms its RectTransform,
// blinks a Graphic's alpha, or counts a Text from one number to another.
class GUIAnimation : public engine::Component {
 public:
  GUIAnimType animType = GUIAnimType::None;
  float moveDistance = 0.0f;
  engine::Vector3 moveTo{0.0f};
  float rotAngle = 0.0f;
  float zoomScale = 1.0f;
  float showingPercent = 1.0f;
  int fromInt = 0;
  int toInt = 0;
  float fromFloat = 0.0f;
  float toFloat = 0.0f;
  AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  GUIAnimPlayType playType = GUIAnimPlayType::Once;
  int loopCount = 1;
  bool autoPlay = false;
  bool isReverseAnim = false;
  bool isResetPos = true;
  bool isPlayCoroutine = false;
  GUIEvent AnimationBeginEvent;
  GUIEvent AnimationEndEvent;

  // Optional values override isReverseAnim, isResetPos and isPlayCoroutine
  // (bools, in that order); then records the widget's pose and starts.
  void PlayGUIAnimation(const GUIParams& parameter = {});
  // Stops at once and puts the widget back where it started when isResetPos.
  void ForceEndAnim();
  bool IsPlaying() const { return playing; }

 protected:
  void Update() override;

 private:
  void Apply(float c);
  bool playing = false;
  float elapsed = 0.0f;
  int playedLoops = 0;
  engine::Vector2 startPosition{0.0f};
  float startRotation = 0.0f;
  engine::Vector2 startScale{1.0f};
  float startAlpha = 1.0f;
};

}  // namespace DUroreduvi::GUI
