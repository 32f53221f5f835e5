#pragma once

// A screen that writes down what the framework asks of it, and a template
// that builds it on a canvas with two widgets.

#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/GUIBase.h"

#include <any>
#include <string>
#include <vector>

namespace guitest {

class RecordingScreen : public DUroreduvi::GUI::GUIBase {
 public:
  std::vector<std::string> calls;
  std::vector<DUroreduvi::GUI::GUIParams> shows;  // the parameters of every Show

  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override {
    calls.push_back("Show");
    shows.push_back(parameter);
    return GUIBase::Show(parameter);
  }
  void Hide(const DUroreduvi::GUI::GUIParams& parameter) override {
    calls.push_back("Hide");
    GUIBase::Hide(parameter);
  }
  void OnBeginShowing() override { calls.push_back("BeginShowing"); }
  void OnEndShowing() override { calls.push_back("EndShowing"); }
  void OnBeginHidding() override { calls.push_back("BeginHidding"); }
  void OnEndHidding() override { calls.push_back("EndHidding"); }
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }
};

// A canvas with the screen and two panels at x = 10 and x = -20.
inline engine::Prefab RecordingScreenPrefab(int sortingOrder = 0, int* builds = nullptr) {
  return engine::Prefab("RecordingScreen", [sortingOrder, builds](engine::Node& root) {
    if (builds != nullptr) ++*builds;
    engine::World& world = root.GetWorld();
    engine::Canvas& canvas = engine::CreateCanvas(world, "Canvas", sortingOrder, &root);
    root.AddComponent<RecordingScreen>();
    const float xs[] = {10.0f, -20.0f};
    for (float x : xs) {
      engine::Node& panel = world.CreateNode("Panel", &canvas.GetNode());
      panel.AddComponent<engine::RectTransform>().anchoredPosition = {x, 0.0f};
    }
  });
}

}  // namespace guitest
