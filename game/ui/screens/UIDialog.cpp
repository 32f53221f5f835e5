/*
 * Shows a message box whose layout, texts and actions arrive as five loosely typed parameters.
 * Show decodes them all first, and only a complete valid set replaces the stored state, the texts
 * and the button layout. A press on OK or Cancel drops the other action, runs its own at most once
 * and hides the dialog. Failures, whether in the parameters or in an action, are logged and do not
 * stop the dialog from opening or closing.
 */
#include "game/ui/screens/UIDialog.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/screens/ScreenKit.h"

#include <any>
#include <exception>
#include <optional>

namespace game {

using namespace screens;
using DUroreduvi::GUI::GUIParams;

namespace {

constexpr glm::vec2 kButtonSize{380.0f, 150.0f};

// A string literal stored in std::any is held as const char*, so both forms are accepted, and a
// null pointer reads as empty text. No value means a wrong type, which Show treats differently
// from empty text.
std::optional<std::string> TextOf(const std::any& value) {
  if (const auto* text = std::any_cast<std::string>(&value)) return *text;
  if (const auto* chars = std::any_cast<const char*>(&value)) return *chars != nullptr ? std::string(*chars) : "";
  return std::nullopt;
}

// An action slot: an empty function, or nothing at all, means none.
std::optional<std::function<void()>> ActionOf(const std::any& value) {
  // An empty any matches neither cast below, so without this test it would be reported as a wrong
  // type.
  if (!value.has_value()) return std::function<void()>();
  if (const auto* action = std::any_cast<std::function<void()>>(&value)) return *action;
  if (std::any_cast<std::nullptr_t>(&value) != nullptr) return std::function<void()>();
  // std::any_cast matches the exact stored type, so a bare lambda ends up here. Callers must wrap
  // it in std::function<void()> first.
  return std::nullopt;
}

// Runs an action once: the slot is emptied first, so a second press (or the
// dialog shown again without new parameters) cannot repeat it.
void RunOnce(std::function<void()>& slot, engine::World& world, const char* which) {
  std::function<void()> action = std::move(slot);
  // Moving from a std::function leaves it in an unspecified state, so it has to be cleared
  // explicitly.
  slot = nullptr;
  if (!action) return;
  // Catching here lets the click handler go on to Hide after a failed action.
  try {
    action();
  } catch (const std::exception& error) {
    world.GetLog().Error("UIDialog: the {} action failed: {}", which, error.what());
  }
}

}  // namespace

// GUIBase::Show is reached on every path, even after an error. With fewer than five parameters the
// dialog opens with whatever it held before; extra ones are passed on but not read here.
bool UIDialog::Show(const GUIParams& parameter) {
  engine::World& world = GetWorld();
  if (parameter.size() < 5) {
    world.GetLog().Error("Missing parameters");
    return GUIBase::Show(parameter);
  }
  const auto* type = std::any_cast<DialogType>(&parameter[0]);
  const std::optional<std::string> title = TextOf(parameter[1]);
  const std::optional<std::string> content = TextOf(parameter[2]);
  const std::optional<std::function<void()>> ok = ActionOf(parameter[3]);
  const std::optional<std::function<void()>> cancel = ActionOf(parameter[4]);
  // Nothing has been stored yet, so one bad parameter leaves all the earlier fields, texts and
  // layout as they were instead of mixing two calls.
  if (type == nullptr || !title || !content || !ok || !cancel) {
    // A caller's mistake; the dialog still opens so the player is not stuck.
    world.GetLog().Error("UIDialog: parameters of the wrong type");
    return GUIBase::Show(parameter);
  }
  dialogType = *type;
  sTitle = *title;
  sContent = *content;
  onOKAction = *ok;
  onCancelAction = *cancel;
  if (titleTxt != nullptr) titleTxt->text = sTitle;
  if (contentTxt != nullptr) contentTxt->text = sContent;
  Layout();
  return GUIBase::Show(parameter);
}

// Only OK moves, since Cancel keeps the place Build gave it at -215. With both shown, the centres
// are 430 apart and the buttons 380 wide, which leaves a gap of 50. On its own, OK is centred.
void UIDialog::Layout() {
  const bool withCancel = dialogType == DialogType::OKCancel;
  if (okBtn != nullptr) {
    okBtn->GetNode().SetActive(true);
    okBtn->GetNode().GetComponent<engine::RectTransform>()->anchoredPosition = {withCancel ? 215.0f : 0.0f, -250.0f};
  }
  if (cancelBtn != nullptr) cancelBtn->GetNode().SetActive(withCancel);
}

// The cancel action is cleared before the OK action runs, so at most one of the two runs for a
// given set of parameters. Hide comes last, after the action has returned or its failure was
// logged.
void UIDialog::OnOKClick() {
  PlayButtonClick(GetWorld());
  onCancelAction = nullptr;
  RunOnce(onOKAction, GetWorld(), "OK");
  Hide({});
}

// Mirrors OnOKClick with the two slots swapped.
void UIDialog::OnCancelClick() {
  PlayButtonClick(GetWorld());
  onOKAction = nullptr;
  RunOnce(onCancelAction, GetWorld(), "cancel");
  Hide({});
}

void UIDialog::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  UIDialog& dialog = root.AddComponent<UIDialog>();

  // The shade takes every press outside the box, so nothing below reacts.
  AddBackdrop(world, root, "Shade", {0.02f, 0.03f, 0.08f, 0.78f});
  const glm::vec2 centre{0.5f, 0.5f};
  engine::Node& box = AddCard(world, root, "Card", {0.0f, 0.0f}, {880.0f, 760.0f}, 180.0f).GetNode();
  dialog.titleTxt = &AddLabel(world, box, "Title", kNoticeTitle, {0.5f, 1.0f}, {0.0f, -90.0f}, {640.0f, 160.0f},
                              96.0f, kGold);
  engine::Text& content =
      AddLabel(world, box, "Content", "", centre, {0.0f, 50.0f}, {760.0f, 300.0f}, 60.0f, kInk, false);
  dialog.contentTxt = &content;

  dialog.okBtn = &AddButton(world, box, "OKButton", "OK", centre, {0.0f, -250.0f}, kButtonSize, kGreen, 72.0f);
  dialog.okBtn->onClick.AddListener([&dialog] { dialog.OnOKClick(); });
  dialog.cancelBtn =
      &AddButton(world, box, "CancelButton", "Cancel", centre, {-215.0f, -250.0f}, kButtonSize, kRed, 72.0f);
  dialog.cancelBtn->onClick.AddListener([&dialog] { dialog.OnCancelClick(); });
  // The dialog starts in its OK-only layout, with OK centred, so it is usable even if its first
  // Show is given bad parameters and never reaches Layout.
  dialog.cancelBtn->GetNode().SetActive(false);
  dialog.closeBtn =
      &AddButton(world, box, "CloseButton", "X", {1.0f, 1.0f}, {-70.0f, -90.0f}, {110.0f, 110.0f}, kRed, 64.0f);
  dialog.closeBtn->onClick.AddListener([&dialog] { dialog.OnCloseClick(); });
}

}  // namespace game
