#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

enum class SelectionState : uint8_t { Normal, Pressed, Disabled };

// Tints for the target graphic in each state, multiplied into its colour.
struct ColorBlock {
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
  glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
};

// Base of the widgets a player presses. Not interactable (its own flag, a
// CanvasGroup above with interactable off, or the component disabled) it
// still blocks the pointer but does nothing, and shows the disabled tint.
class Selectable : public PointerHandler {
 public:
  bool interactable = true;
  // Tinted by state; when unset, the first Graphic on this node.
  UiRef<Graphic> targetGraphic;
  Graphic* TintTarget() const;
  ColorBlock colors;

  bool IsInteractable() const;
  // Held down by the pointer right now.
  bool IsPressed() const { return pressed; }
  SelectionState CurrentState() const;

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  // Applies the state tint to the target graphic now.
  void RefreshTint();
  // Logs a listener failure with the widget's node name.
  void ReportListenerError(const char* event, const char* what) const;

 private:
  bool pressed = false;
};

// True unless an enabled CanvasGroup on the node or above has interactable off.
bool GroupsAllowInteraction(const Node& node);

}  // namespace engine
