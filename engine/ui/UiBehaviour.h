#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {

// Base of the UI components. Each carries a life token so the pointer
// dispatcher and the widgets that point at each other (a scroll view's
// content, a slider's fill, a button's tint target) notice when the other
// side is destroyed instead of reading freed memory.
class UiBehaviour : public Component {
 public:
  // Shared because UiRef holds weak copies that must outlive this component
  // and read as expired once it is gone.
  const std::shared_ptr<const int>& LifeToken() const { return lifeToken; }

 private:
  std::shared_ptr<const int> lifeToken = std::make_shared<const int>(0);
};

// A non-owning reference to a UI component that reads as null once the
// component has been freed, or once it is marked for destruction.
template <class T>
class UiRef {
 public:
  UiRef() = default;
  UiRef(T* component)  // NOLINT: implicit, so `scroll.content = &rect;` reads naturally
      : pointer(component) {
    if (component != nullptr) token = component->LifeToken();
  }
  UiRef(T& component) : UiRef(&component) {}  // NOLINT

  T* Get() const {
    if (pointer == nullptr || token.expired()) return nullptr;
    return pointer->IsDestroyed() ? nullptr : pointer;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = UiRef(); }
  // Same component, alive or not (for identity tests only).
  bool Is(const T* other) const { return pointer == other && !token.expired(); }

 private:
  T* pointer = nullptr;
  std::weak_ptr<const int> token;
};

}  // namespace engine
