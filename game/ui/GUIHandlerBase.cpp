/*
 * Drives one screen through its life: Init copies the template, a coroutine animates showing and
 * hiding, and the copy is destroyed after a hide when hideAction asks for it. The status field
 * decides which requests are accepted, going from Invalid to Ready, then through Showing, Showed,
 * Hiding and Hidden, and back to Invalid once the copy is gone. Show and Hide share the Transition
 * routine, so a running one is stopped before another starts. The poses Init records are the base
 * for the scripted animations.
 */
#include "game/ui/GUIHandlerBase.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/GUIAnimation.h"
#include "game/ui/GUIBase.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

namespace DUroreduvi::GUI {

namespace {
constexpr const char* kShowClip = "showAnimClip";
constexpr const char* kHideClip = "hideAnimClip";
}  // namespace

bool GUIHandlerBase::Init() {
  if (status > GUIStatus::Invalid && guiObject != nullptr) return true;
  try {
    status = GUIStatus::Invalid;
    guiObject = InitExc();
    if (guiObject == nullptr) return false;
    status = GUIStatus::Ready;
    // Index i in these three lists belongs to entry i of CanvasChildren. The poses are taken right
    // after the copy is made, before a transition can move the widgets.
    oPosition.clear();
    oEulerAngles.clear();
    oScale.clear();
    for (engine::RectTransform* child : CanvasChildren()) {
      oPosition.emplace_back(child->anchoredPosition, 0.0f);
      oEulerAngles.emplace_back(0.0f, 0.0f, child->rotation);
      oScale.emplace_back(child->localScale, 1.0f);
    }
    if (guiAnimType == GUIAnimationType::AnimationClip && gui != nullptr && gui->animController != nullptr) {
      if (showAnimClip.IsSet()) gui->animController->AddClip(kShowClip, showAnimClip);
      if (hideAnimClip.IsSet()) gui->animController->AddClip(kHideClip, hideAnimClip);
    }
    return true;
  } catch (const std::exception& error) {
    GetWorld().GetLog().Error("Init GUI panel - Init {}Exception - {}", TypeName(), error.what());
    return false;
  }
}

engine::Node* GUIHandlerBase::InitExc() {
  engine::World& world = GetWorld();
  try {
    // An assigned rootGUI wins; otherwise a node named GUIRoot is looked up and, if there is none,
    // created.
    engine::Node* root = rootGUI != nullptr ? rootGUI : world.Find("GUIRoot");
    if (root == nullptr) root = &world.CreateNode("GUIRoot");
    rootGUI = root;
    if (!guiPrefabObj.IsValid()) throw std::runtime_error(std::string(TypeName()) + " has no screen template");
    engine::Node& copy = world.Instantiate(guiPrefabObj, root);
    guiObject = &copy;
    BindScreen();
    // Screen-space canvases draw over the scene whatever camera renders it; nothing more to set.
    guiCanvas = copy.GetComponentInChildren<engine::Canvas>(true);
    return &copy;
  } catch (const std::exception& error) {
    world.GetLog().Error("Error:{}", error.what());
    return nullptr;
  }
}

void GUIHandlerBase::BindScreen() {
  if (guiObject == nullptr) return;
  gui = guiObject->GetComponentInChildren<GUIBase>(true);
  if (gui == nullptr) return;
  gui->handler = this;
  // Clearing first keeps a repeated bind, such as the one from OnEnable, from calling the screen's
  // hooks twice. Listeners added from elsewhere are dropped with them.
  onBeginShowing.RemoveAllListeners();
  onEndShowing.RemoveAllListeners();
  onBeginHidding.RemoveAllListeners();
  onEndHidding.RemoveAllListeners();
  GUIBase* screen = gui;
  onBeginShowing.AddListener([screen] { screen->OnBeginShowing(); });
  onEndShowing.AddListener([screen] { screen->OnEndShowing(); });
  onBeginHidding.AddListener([screen] { screen->OnBeginHidding(); });
  onEndHidding.AddListener([screen] { screen->OnEndHidding(); });
}

void GUIHandlerBase::OnEnable() {
  if (guiObject != nullptr && !guiObject->IsDestroyed()) BindScreen();
}

std::vector<engine::RectTransform*> GUIHandlerBase::CanvasChildren() const {
  std::vector<engine::RectTransform*> out;
  if (guiCanvas == nullptr) return out;
  engine::Node& canvasNode = guiCanvas->GetNode();
  for (size_t i = 0; i < canvasNode.GetChildCount(); ++i) {
    if (auto* rect = canvasNode.GetChild(i)->GetComponent<engine::RectTransform>()) out.push_back(rect);
  }
  return out;
}

void GUIHandlerBase::StopTransitions() {
  StopRoutine(showingGUI);
  StopRoutine(hiddingGUI);
  showingGUI = {};
  hiddingGUI = {};
}

bool GUIHandlerBase::Show(const GUIParams& parameter) {
  if (status == GUIStatus::Invalid || guiObject == nullptr) Init();
  // Relies on the order of the GUIStatus values. When InitExc gave no screen, status is still
  // Invalid and the call ends here.
  if (status < GUIStatus::Ready || status > GUIStatus::Hidden) {
    GetWorld().GetLog().Warning("Invalid status!");
    return false;
  }
  switch (status) {
    case GUIStatus::Showing:
    case GUIStatus::Showed:
      return true;
    case GUIStatus::Hiding:
      // The interrupted hide never reaches its end, so onEndHidding does not fire for it and the
      // screen is not deactivated.
      StopTransitions();
      status = GUIStatus::Showing;
      showingGUI = StartRoutine(Transition(true, showAnim, showCurve, parameter));
      return true;
    default:
      break;
  }
  // Ready or Hidden; a hide that is still waiting to destroy the screen is called off.
  StopTransitions();
  if (guiAnimType == GUIAnimationType::None) {
    // Without an animation type the whole show finishes inside this call, and status already reads
    // Showed when the screen's own Show runs.
    status = GUIStatus::Showed;
    guiObject->SetActive(true);
    if (gui != nullptr) gui->Show(parameter);
    onBeginShowing.Invoke();
    onEndShowing.Invoke();
    return true;
  }
  status = GUIStatus::Showing;
  showingGUI = StartRoutine(Transition(true, showAnim, showCurve, parameter));
  return true;
}

void GUIHandlerBase::Hide(const GUIParams& parameter) {
  if (guiObject == nullptr) return;
  if (status < GUIStatus::Ready || status > GUIStatus::Hidden) {
    GetWorld().GetLog().Warning("Invalid status!");
    return;
  }
  // A second Hide while Hiding or Hidden does nothing, which leaves the running routine and its
  // pending destroy alone.
  switch (status) {
    case GUIStatus::Ready:
    case GUIStatus::Showed:
    case GUIStatus::Showing:
      StopTransitions();
      status = GUIStatus::Hiding;
      hiddingGUI = StartRoutine(Transition(false, hideAnim, hideCurve, parameter));
      break;
    default:
      break;
  }
}

// Places the children relative to their recorded pose, not their current one, so steps do not add
// up. For moves, c = 0 is home and 1 is a full canvas width or height away; for turns, 1 is 90
// degrees; for Zoom, 1 is the recorded size and 0 is nothing. The pose lists are indexed without a
// check, so children must not outnumber them; Transition compares the sizes first.
void GUIHandlerBase::ApplyPose(const std::vector<engine::RectTransform*>& children, GUIAnimShowHide kind,
                               float c) const {
  engine::Vector2 canvasSize{1080.0f, 1920.0f};
  if (guiCanvas != nullptr) {
    const engine::Input& input = GetWorld().GetInput();
    if (input.ScreenWidth() > 0 && input.ScreenHeight() > 0) {
      canvasSize = guiCanvas->CanvasSize({static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight())});
    } else {
      canvasSize = guiCanvas->referenceResolution;
    }
  }
  for (size_t i = 0; i < children.size(); ++i) {
    engine::RectTransform& rect = *children[i];
    const engine::Vector2 position{oPosition[i]};
    const engine::Vector2 scale{oScale[i]};
    const float turn = 90.0f * c;
    switch (kind) {
      case GUIAnimShowHide::MoveHorizontal:
        rect.anchoredPosition = position + engine::Vector2(canvasSize.x * c, 0.0f);
        break;
      case GUIAnimShowHide::MoveVertical:
        rect.anchoredPosition = position + engine::Vector2(0.0f, canvasSize.y * c);
        break;
      // The UI is flat: turning about x or y shows as the widget's height or width folding away.
      case GUIAnimShowHide::RotateX:
        // At c = 0.5 the turn is 45 degrees and the height shrinks to about 0.71 of its recorded
        // scale; at c = 1 it is practically zero.
        rect.localScale = {scale.x, scale.y * std::cos(turn * engine::kDeg2Rad)};
        break;
      case GUIAnimShowHide::RotateY:
        rect.localScale = {scale.x * std::cos(turn * engine::kDeg2Rad), scale.y};
        break;
      case GUIAnimShowHide::RotateZ:
        rect.rotation = oEulerAngles[i].z + turn;
        break;
      case GUIAnimShowHide::Zoom:
        rect.localScale = scale * c;
        break;
      case GUIAnimShowHide::Direct:
        break;
    }
  }
}

void GUIHandlerBase::RestorePose(const std::vector<engine::RectTransform*>& children) const {
  for (size_t i = 0; i < children.size() && i < oPosition.size(); ++i) {
    children[i]->anchoredPosition = engine::Vector2(oPosition[i]);
    children[i]->rotation = oEulerAngles[i].z;
    children[i]->localScale = engine::Vector2(oScale[i]);
  }
}

// The curve and parameter are taken by value because the routine outlives the call that starts it,
// and references to the caller's arguments could dangle after a co_await.
engine::Routine GUIHandlerBase::Transition(bool showing, GUIAnimShowHide kind, AnimationCurve curve,
                                           GUIParams parameter) {
  if (guiObject == nullptr) co_return;
  if (showing) {
    guiObject->SetActive(true);
    if (gui != nullptr) gui->Show(parameter);
    onBeginShowing.Invoke();
    for (GUIAnimation* animation : guiObject->GetComponentsInChildren<GUIAnimation>(true)) {
      if (animation->autoPlay) animation->PlayGUIAnimation();
    }
  } else {
    onBeginHidding.Invoke();
  }

  if (kind != GUIAnimShowHide::Direct && curve.keys.size() < 2) co_return;
  const float duration = curve.Duration();
  const float firstKey = curve.keys.empty() ? 0.0f : curve.keys.front().time;
  const std::vector<engine::RectTransform*> children = CanvasChildren();
  engine::World& world = GetWorld();
  const double start = world.GetTime().time;

  if (guiAnimType == GUIAnimationType::AnimationClip) {
    GUIAnimPlayer* player = gui != nullptr ? gui->animController : nullptr;
    const GUIAnimClip& clip = showing ? showAnimClip : hideAnimClip;
    if (player != nullptr && clip.IsSet()) {
      player->Play(showing ? kShowClip : kHideClip);
      co_await engine::WaitSeconds{clip.length};
    }
  } else if (guiAnimType == GUIAnimationType::Scripting && kind != GUIAnimShowHide::Direct &&
             oPosition.size() == children.size()) {
    float elapsed = 0.0f;
    while (elapsed < duration) {
      // Elapsed time is measured from start, not summed from the waits, so a late frame skips
      // ahead and does not stretch the animation. With keys at 1.0 and 1.5, the loop runs while
      // elapsed is below 0.5 and reads the curve from 1.0 onwards.
      ApplyPose(children, kind, curve.Evaluate(firstKey + elapsed));
      co_await engine::WaitSeconds{0.02f};
      elapsed = static_cast<float>(world.GetTime().time - start);
    }
    // The loop ends without applying the last key, so the recorded pose is put back exactly. When
    // hiding, no wait lies between this and SetActive(false), and the next show starts from clean
    // positions.
    RestorePose(children);
  }

  if (showing) {
    onEndShowing.Invoke();
    status = GUIStatus::Showed;
    co_return;
  }
  onEndHidding.Invoke();
  if (guiObject == nullptr) co_return;
  for (GUIAnimation* animation : guiObject->GetComponentsInChildren<GUIAnimation>(true)) animation->ForceEndAnim();
  if (gui != nullptr && !gui->selfHide) gui->Hide(parameter);
  guiObject->SetActive(false);
  status = GUIStatus::Hidden;
  if (hideAction == GUIHideAction::Destroy) {
    // During this wait status is Hidden, so a Show can stop the routine and reuse the copy.
    // Afterwards the pointers are cleared, and Invalid makes the next Show build a new one.
    co_await engine::WaitSeconds{0.2f};
    if (guiObject != nullptr) world.Destroy(*guiObject);
    guiObject = nullptr;
    gui = nullptr;
    guiCanvas = nullptr;
    status = GUIStatus::Invalid;
  }
}

}  // namespace DUroreduvi::GUI
