/*
 * Switches a node pair between on and off looks. SetState updates the effect, the animator and the
 * recorded state at once, but the visuals may swap later through a routine, so IsOn can run ahead
 * of the screen. Toggle alone raises the event; resets and direct SetState calls stay silent.
 */
#include "game/ui/screens/qb_StateVisualToggle.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/ui/GUIAnimPlayer.h"

namespace game {

void qb_StateVisualToggle::Awake() {
  if (m_resetOnAwake) _Reset();
}

void qb_StateVisualToggle::OnEnable() {
  if (m_resetOnEnable) _Reset();
}

void qb_StateVisualToggle::SetState(bool i_isEnabled) { SetState(i_isEnabled, false); }

void qb_StateVisualToggle::SetState(bool i_isEnabled, bool i_isAnimationEnabled) {
  if (m_onParticle != nullptr) m_onParticle->SetActive(i_isAnimationEnabled);
  if (m_onAnimator != nullptr) {
    m_onAnimator->SetEnabled(i_isAnimationEnabled);
    if (i_isAnimationEnabled) m_onAnimator->Play(m_onAnimatorClip);
  }
  m_isOn = i_isEnabled;
  // A switch still waiting from an earlier call would undo this one when it lands.
  StopRoutine(pendingSwitch);
  pendingSwitch = {};
  // The target state picks the delay: with 0.5 for on and 0 for off, switching on waits half a
  // second and switching off is immediate.
  const float delay = i_isEnabled ? m_delayActiveDuration : m_delayDeactiveDuration;
  // Routines need an active node; an inactive toggle has nothing on screen to wait for.
  if (delay > 0.0f && GetNode().IsActiveInHierarchy()) {
    pendingSwitch = StartRoutine(SwitchLater(delay, i_isEnabled));
  } else {
    SwitchVisuals(i_isEnabled);
  }
}

void qb_StateVisualToggle::Toggle() {
  SetState(!m_isOn);
  sig_onStateChanged.InvokeGuarded(
      [this](const char* what) { GetWorld().GetLog().Error("qb_StateVisualToggle: a listener failed: {}", what); },
      *this, m_isOn);
}

void qb_StateVisualToggle::_Reset() {
  m_isOn = m_defaultValue;
  SetState(m_isOn);
}

engine::Routine qb_StateVisualToggle::SwitchLater(float delay, bool isOn) {
  co_await engine::WaitSeconds{delay};
  // Forgets the routine as it finishes, so a later SetState has no stale handle to stop.
  pendingSwitch = {};
  SwitchVisuals(isOn);
}

void qb_StateVisualToggle::SwitchVisuals(bool isOn) {
  // With m_disableOffVisualWhenActive false, the off node stays active in both states.
  if (m_off != nullptr) m_off->SetActive(!isOn || !m_disableOffVisualWhenActive);
  if (m_on != nullptr) m_on->SetActive(isOn);
}

}  // namespace game
