#pragma once

#include "game/ui/GUIBase.h"
#include "game/ui/screens/RewardedGuard.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace game {

// The message box every notice uses. It draws above every other screen and
// swallows the pointer while open, so a notice raised over the inventory or
// the end screen is the only thing a player can press.
class UIDialog : public DUroreduvi::GUI::GUIBase {
 public:
  // The canvas order: above every other screen.
  static constexpr int kSortingOrder = 100;

  engine::Text* titleTxt = nullptr;
  engine::Text* contentTxt = nullptr;
  engine::Button* okBtn = nullptr;
  engine::Button* cancelBtn = nullptr;
  engine::Button* closeBtn = nullptr;

  DialogType dialogType = DialogType::OK;
  std::string sTitle;
  std::string sContent;
  std::function<void()> onOKAction;
  std::function<void()> onCancelAction;

  // [0] DialogType, [1] title, [2] message (std::string or const char*),
  // [3] OK action, [4] cancel action (std::function<void()>, empty for none).
  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;

  void OnOKClick();
  void OnCancelClick();
  void OnCloseClick() { OnCancelClick(); }

  static void Build(engine::Node& root);

 private:
  void Layout();
};

}  // namespace game
