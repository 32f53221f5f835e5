#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// Runs its click listeners when a press that began on it is released over
// it, while it is interactable.
class Button : public Selectable {
 public:
  UiEvent<> onClick;

  // A click from code: runs the listeners if interactable; false otherwise.
  bool Click();

  void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace engine
