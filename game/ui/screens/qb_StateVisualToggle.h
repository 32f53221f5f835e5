#pragma once

#include "engine/core/Component.h"
#include "engine/routines/Routine.h"
#include "engine/ui/UiEvent.h"

#include <string>

namespace engine {
class Node;
}

namespace DUroreduvi::GUI {
class GUIAnimPlayer;
}

namespace game {

// An on/off look: shows one of two visuals, optionally after a delay per
// direction, with an optional animation and effect while on. It holds no
// input of its own; whoever owns the switch calls SetState or Toggle.
class qb_StateVisualToggle : public engine::Component {
 public:
  // ---- authored ----
  engine::Node* m_off = nullptr;
  engine::Node* m_on = nullptr;
  bool m_resetOnAwake = false;
  bool m_resetOnEnable = false;
  bool m_defaultValue = false;
  float m_delayActiveDuration = 0.0f;    // seconds before the on visual appears
  float m_delayDeactiveDuration = 0.0f;  // seconds before the off visual appears
  bool m_disableOffVisualWhenActive = true;
  DUroreduvi::GUI::GUIAnimPlayer* m_onAnimator = nullptr;  // optional
  std::string m_onAnimatorClip = "On";                     // the clip the animator restarts
  engine::Node* m_onParticle = nullptr;                     // optional effect object

  // Raised by Toggle with the toggle and its new state.
  engine::UiEvent<qb_StateVisualToggle&, bool> sig_onStateChanged;

  bool IsOn() const { return m_isOn; }
  bool isEnabled() const { return m_isOn; }
  void SetState(bool i_isEnabled);
  void SetState(bool i_isEnabled, bool i_isAnimationEnabled);
  void Toggle();
  void _Reset();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine SwitchLater(float delay, bool isOn);
  void SwitchVisuals(bool isOn);

  bool m_isOn = false;
  engine::RoutineHandle pendingSwitch;
};

}  // namespace game
