/*
 * Holds a world's fonts and canvases and turns the primary pointer's state into calls on
 * PointerHandler components. A press raycasts the canvases from front to back, climbs from the hit
 * graphic to one handler for presses and one for drags, and remembers both until release or
 * cancel. Those targets are kept as UiRef because a callback may destroy widgets. lastPosition
 * links the steps: each event's delta is measured from it, so it moves only once the events of a
 * step are built.
 */
#include "engine/ui/UiSystem.h"

#include "engine/assets/Assets.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTraversal.h"

#include <algorithm>
#include <exception>

namespace engine {

UiSystem& UiSystem::Of(World& world) {
  if (UiSystem* found = Find(world)) return *found;
  Node& node = world.CreateNode("UiSystem");
  return node.AddComponent<UiSystem>();
}

UiSystem* UiSystem::Find(World& world) { return world.GetSingleton<UiSystem>(); }

void UiSystem::Awake() {
  SceneSingleton::Awake();
  if (IsDuplicate()) return;
  // Canvases enabled before this system existed (an earlier one was destroyed).
  for (Canvas* canvas : GetWorld().FindObjectsOfType<Canvas>()) RegisterCanvas(*canvas);
}

const Font* UiSystem::GetFont(std::string_view path) {
  // The map's transparent comparison allows a lookup by string_view; a std::string is built only
  // when a new entry is stored.
  auto found = fonts.find(path);
  if (found != fonts.end()) return found->second.get();
  World& world = GetWorld();
  std::unique_ptr<Font> font = Font::Load(world.GetAssets(), path, world.GetLog(), fontBakeOptions);
  // The map will own the font, so the raw pointer has to be read before the move empties `font`. A
  // null result is stored too, which keeps a failing path from being loaded again.
  const Font* raw = font.get();
  fonts.emplace(std::string(path), std::move(font));
  return raw;
}

void UiSystem::RegisterCanvas(Canvas& canvas) {
  // Dead references are dropped here, so the list does not keep growing as canvases come and go. A
  // canvas that is already listed keeps its place, which decides ties in the draw order.
  std::erase_if(canvases, [](const UiRef<Canvas>& ref) { return ref.Get() == nullptr; });
  for (const UiRef<Canvas>& ref : canvases) {
    if (ref.Is(&canvas)) return;
  }
  canvases.emplace_back(&canvas);
}

std::vector<Canvas*> UiSystem::CanvasesInDrawOrder() {
  std::vector<Canvas*> out;
  for (const UiRef<Canvas>& ref : canvases) {
    Canvas* canvas = ref.Get();
    if (canvas != nullptr && canvas->IsActiveAndEnabled()) out.push_back(canvas);
  }
  // Stability matters: canvases registered with orders 5, 0, 5 come out as 0, first 5, second 5.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

UiHit UiSystem::Raycast(glm::vec2 pixel) {
  const glm::vec2 screen = UiScreenSize(GetWorld());
  const std::vector<Canvas*> ordered = CanvasesInDrawOrder();
  // The first canvas with a hit ends the search. Inside a canvas the walk runs from back to front,
  // so each hit replaces the one before it and the last survives.
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    UiHit hit;
    WalkCanvas(**it, screen, [&](Node& node, const UiFrame& frame, const UiWalkState& state) {
      // Both tests can drop the whole subtree: a group's refusal is passed down, and nested masks
      // only shrink the clip, so no child could be hit.
      if (!state.blocksRaycasts) return false;
      if (state.clip && !state.clip->Contains(pixel)) return false;
      ForEachComponent<Graphic>(node, [&](Graphic& graphic) {
        if (!graphic.IsActiveAndEnabled() || !graphic.raycastTarget) return;
        if (frame.ContainsScreenPoint(pixel)) hit = UiHit{&graphic, *it};  // later draws on top
      });
      return true;
    });
    if (hit) return hit;
  }
  return {};
}

bool UiSystem::IsPointerOverUI() {
  World& world = GetWorld();
  const glm::vec2 position = world.GetInput().PointerPosition();
  const int64_t frame = world.GetTime().frameCount;
  // Answered once per frame and position; game code may ask from many places.
  if (frame != overUiFrame || position != overUiPosition) {
    // UI shown or hidden after this answer is noticed in the next frame, or sooner if the pointer
    // moves.
    overUi = static_cast<bool>(Raycast(position));
    overUiFrame = frame;
    overUiPosition = position;
  }
  return overUi;
}

// Climbs from the hit graphic to its canvas node, inclusive, and returns the first enabled handler
// that wants this kind of input. Press and drag are searched separately, so a child that handles
// only presses still lets an ancestor take the drag.
PointerHandler* UiSystem::FindHandler(const UiHit& hit, Want want) {
  if (!hit) return nullptr;
  const Node* stop = &hit.canvas->GetNode();
  for (const Node* node = &hit.graphic->GetNode(); node != nullptr; node = node->GetParent()) {
    for (PointerHandler* handler : node->GetComponents<PointerHandler>()) {
      if (!handler->IsActiveAndEnabled()) continue;
      if (want == Want::Press ? handler->HandlesPress() : handler->HandlesDrag()) return handler;
    }
    // The canvas is the last node asked; a nested canvas does not pass input to handlers above it.
    if (node == stop) break;
  }
  return nullptr;
}

template <class Call>
void UiSystem::Deliver(PointerHandler* handler, const char* what, Call&& call) {
  // Checked at each delivery, so a handler disabled during a press misses the later events, its
  // release included.
  if (handler == nullptr || !handler->IsActiveAndEnabled()) return;
  try {
    call(*handler);
  } catch (const std::exception& error) {
    GetWorld().GetLog().Error("UI {} of '{}' failed: {}", what, handler->GetNode().GetName(), error.what());
  } catch (...) {
    GetWorld().GetLog().Error("UI {} of '{}' failed", what, handler->GetNode().GetName());
  }
}

PointerEventData UiSystem::MakeEvent(glm::vec2 position) const {
  PointerEventData event;
  event.position = position;
  event.pressPosition = pressPosition;
  event.delta = position - lastPosition;
  return event;
}

void UiSystem::Update() {
  Input& input = GetWorld().GetInput();
  const glm::vec2 position = input.PointerPosition();
  // Down, move and up run in this order so that a press and release falling in the same frame
  // still give a complete click.
  if (input.GetPointerDown()) PointerDown(position);
  if (pressActive && (input.GetPointer() || input.GetPointerUp())) PointerMoved(position);
  if (input.GetPointerUp() && pressActive) PointerReleased(position);
  // A release we never saw (focus lost between frames) must not leave a press hanging.
  if (pressActive && !input.GetPointer() && !input.GetPointerUp()) CancelPress();
}

void UiSystem::PointerDown(glm::vec2 position) {
  // Closes a press that is still open, so its handlers get their release before the new one
  // starts.
  if (pressActive) CancelPress();
  const UiHit hit = Raycast(position);
  // Set even when nothing was hit, so the release is still tracked; pressOverUi tells the two
  // cases apart.
  pressActive = true;
  pressOverUi = static_cast<bool>(hit);
  eligibleForClick = true;
  dragging = false;
  pressPosition = position;
  // Must precede MakeEvent, which gives the press event a delta of zero.
  lastPosition = position;
  pressTarget = FindHandler(hit, Want::Press);
  dragCandidate = FindHandler(hit, Want::Drag);
  dragTarget.Reset();
  const PointerEventData event = MakeEvent(position);
  Deliver(dragCandidate.Get(), "drag start", [&](PointerHandler& h) { h.OnPotentialDrag(event); });
  // The target is fetched only now, after the potential-drag call, which may have destroyed it.
  Deliver(pressTarget.Get(), "press", [&](PointerHandler& h) { h.OnPointerDown(event); });
}

void UiSystem::PointerMoved(glm::vec2 position) {
  // Distance is measured from where the press began, so slow movement adds up: with a threshold of
  // 10, steps of 4, 4 and 3 pixels in a line start the drag on the third.
  if (!dragging && dragCandidate.Get() != nullptr && glm::distance(position, pressPosition) >= dragThreshold) {
    dragging = true;
    dragTarget = dragCandidate;
    // If one handler takes both press and drag, its press goes on and a click may still follow the
    // drag.
    PointerHandler* drag = dragTarget.Get();
    // Dragging something else ends the press without a click.
    if (PointerHandler* press = pressTarget.Get(); press != nullptr && press != drag) {
      const PointerEventData event = MakeEvent(position);
      Deliver(press, "release", [&](PointerHandler& h) { h.OnPointerUp(event); });
      pressTarget.Reset();
      eligibleForClick = false;
    }
    const PointerEventData event = MakeEvent(position);
    Deliver(drag, "drag start", [&](PointerHandler& h) { h.OnBeginDrag(event); });
  }
  // The step that begins a drag falls through to here, so its movement is also sent as the first
  // OnDrag.
  if (dragging && position != lastPosition) {
    const PointerEventData event = MakeEvent(position);
    Deliver(dragTarget.Get(), "drag", [&](PointerHandler& h) { h.OnDrag(event); });
  }
  lastPosition = position;
}

void UiSystem::PointerReleased(glm::vec2 position) {
  const PointerEventData event = MakeEvent(position);
  if (PointerHandler* press = pressTarget.Get()) {
    Deliver(press, "release", [&](PointerHandler& h) { h.OnPointerUp(event); });
    // Clicks need the release over the very handler that took the press.
    if (eligibleForClick && pressTarget.Get() == press && FindHandler(Raycast(position), Want::Press) == press) {
      Deliver(press, "click", [&](PointerHandler& h) { h.OnPointerClick(event); });
    }
  }
  if (dragging) Deliver(dragTarget.Get(), "drag end", [&](PointerHandler& h) { h.OnEndDrag(event); });
  ClearPressState();
}

// Ends a press without a click. The event uses lastPosition, the last place the press was seen, so
// its delta is zero.
void UiSystem::CancelPress() {
  const PointerEventData event = MakeEvent(lastPosition);
  Deliver(pressTarget.Get(), "release", [&](PointerHandler& h) { h.OnPointerUp(event); });
  if (dragging) Deliver(dragTarget.Get(), "drag end", [&](PointerHandler& h) { h.OnEndDrag(event); });
  ClearPressState();
}

void UiSystem::ClearPressState() {
  pressTarget.Reset();
  dragCandidate.Reset();
  dragTarget.Reset();
  pressActive = false;
  pressOverUi = false;
  dragging = false;
  eligibleForClick = false;
}

void UiSystem::OnDisable() {
  // Handlers get their release now, as a disabled system would not be there to send it later.
  if (pressActive) CancelPress();
}

bool IsPointerOverUI(World& world) {
  UiSystem* ui = UiSystem::Find(world);
  return ui != nullptr && ui->IsPointerOverUI();
}

}  // namespace engine
