/*
 * Tracks whether a widget is held and paints its state onto a graphic. Pointer events change the
 * pressed flag, CurrentState weighs it against the interactable checks, and RefreshTint writes the
 * matching colour. LateUpdate repeats the tinting, so changes to flags, colours or groups above
 * need no notification.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTraversal.h"

namespace engine {

bool GroupsAllowInteraction(const Node& node) {
  bool allowed = true;
  for (const Node* current = &node; current != nullptr && allowed; current = current->GetParent()) {
    ForEachComponent<CanvasGroup>(*current, [&](const CanvasGroup& group) {
      if (group.IsEnabled() && !group.interactable) allowed = false;
    });
  }
  return allowed;
}

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(GetNode());
}

SelectionState Selectable::CurrentState() const {
  // Tested before pressed, so a widget switched off while held shows the disabled tint at once.
  if (!IsInteractable()) return SelectionState::Disabled;
  return pressed ? SelectionState::Pressed : SelectionState::Normal;
}

void Selectable::OnPointerDown(const PointerEventData& /*event*/) {
  if (!IsInteractable()) return;
  pressed = true;
  RefreshTint();
}

void Selectable::OnPointerUp(const PointerEventData& /*event*/) {
  // Cleared without asking IsInteractable, or a widget switched off during a press would stay
  // pressed after release.
  pressed = false;
  RefreshTint();
}

void Selectable::Awake() { EnsureRectTransform(GetNode()); }

Graphic* Selectable::TintTarget() const {
  // Looked up each time, so the image may be added after the widget.
  if (Graphic* chosen = targetGraphic.Get()) return chosen;
  return GetNode().GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  pressed = false;
  // White is neutral because tints are multiplied into the colour; otherwise the graphic would
  // keep its last state tint.
  if (Graphic* graphic = TintTarget()) graphic->tint = glm::vec4(1.0f);
}

void Selectable::LateUpdate() { RefreshTint(); }

void Selectable::RefreshTint() {
  Graphic* graphic = TintTarget();
  if (graphic == nullptr) return;
  switch (CurrentState()) {
    case SelectionState::Normal: graphic->tint = colors.normalColor; break;
    case SelectionState::Pressed: graphic->tint = colors.pressedColor; break;
    case SelectionState::Disabled: graphic->tint = colors.disabledColor; break;
  }
}

void Selectable::ReportListenerError(const char* event, const char* what) const {
  GetWorld().GetLog().Error("UI {} listener of '{}' failed: {}", event, GetNode().GetName(), what);
}

}  // namespace engine
