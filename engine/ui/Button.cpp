/*
 * Runs the click listeners for pointer and code clicks alike, refusing while the button is not
 * interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.InvokeGuarded([this](const char* what) { ReportListenerError("click", what); });
  return true;
}

void Button::OnPointerClick(const PointerEventData& /*event*/) { Click(); }

}  // namespace engine
