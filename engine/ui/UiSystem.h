#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/ui/Font.h"
#include "engine/ui/PointerHandler.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Canvas;
class Graphic;

// The topmost raycast target under a point.
struct UiHit {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  explicit operator bool() const { return graphic != nullptr; }
};

// The UI's per-World services, on a node of its own ("UiSystem") made the
// first time anything asks: the font cache, the list of canvases and the
// pointer dispatcher. In Update (frame step 3) it reads the primary pointer
// and delivers press, release, click and drag to the widgets; see
// PointerHandler for the rules.
class UiSystem : public SceneSingleton<UiSystem> {
 public:
  // The World's UiSystem, made if there is none yet.
  static UiSystem& Of(World& world);
  // The World's UiSystem, or null; never makes one.
  static UiSystem* Find(World& world);

  // --- Fonts ---
  std::string defaultFont = "fonts/DejaVuSans.ttf";
  std::string defaultBoldFont = "fonts/DejaVuSans-Bold.ttf";
  FontBakeOptions fontBakeOptions;
  // A font by content path, loaded on first use. A font that cannot be loaded
  // logs one error and gives null from then on.
  const Font* GetFont(std::string_view path);

  // --- Canvases ---
  void RegisterCanvas(Canvas& canvas);
  // Active, enabled canvases by ascending sortingOrder; ties keep the order they were first enabled in.
  std::vector<Canvas*> CanvasesInDrawOrder();

  // --- Pointer ---
  float dragThreshold = 10.0f;  // pixels the pointer moves before a press becomes a drag

  // The topmost raycast target at a pixel: the highest canvas first, then the
  // last-drawn graphic of that canvas. Inactive nodes, disabled graphics,
  // raycastTarget off, groups that do not block raycasts and masked-out parts
  // never count.
  UiHit Raycast(glm::vec2 pixel);
  // The pointer is over a raycast target now (a tap there belongs to the UI).
  bool IsPointerOverUI();
  // The current press began over a raycast target and is still held.
  bool IsPointerCaptured() const { return pressActive && pressOverUi; }
  PointerHandler* GetPressedHandler() const { return pressTarget.Get(); }
  PointerHandler* GetDraggedHandler() const { return dragging ? dragTarget.Get() : nullptr; }

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class Want : uint8_t { Press, Drag };
  static PointerHandler* FindHandler(const UiHit& hit, Want want);
  void PointerDown(glm::vec2 position);
  void PointerMoved(glm::vec2 position);
  void PointerReleased(glm::vec2 position);
  void CancelPress();
  void ClearPressState();
  PointerEventData MakeEvent(glm::vec2 position) const;
  // Calls into a handler; an exception is logged and goes no further.
  template <class Call>
  void Deliver(PointerHandler* handler, const char* what, Call&& call);

  std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts;  // null: failed to load
  std::vector<UiRef<Canvas>> canvases;

  UiRef<PointerHandler> pressTarget;
  UiRef<PointerHandler> dragCandidate;
  UiRef<PointerHandler> dragTarget;
  bool pressActive = false;
  bool pressOverUi = false;
  bool eligibleForClick = false;
  bool dragging = false;
  glm::vec2 pressPosition{0.0f};
  glm::vec2 lastPosition{0.0f};

  int64_t overUiFrame = -1;
  glm::vec2 overUiPosition{0.0f};
  bool overUi = false;
};

// False when the World has no UI at all.
bool IsPointerOverUI(World& world);

}  // namespace engine
