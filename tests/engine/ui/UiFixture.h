#pragma once

#include "engine/core/World.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace uitest {

// World options whose content root is the repository's content folder.
inline engine::WorldOptions ContentWorldOptions() {
  engine::WorldOptions options = testsupport::QuietWorldOptions();
  if (const char* dir = std::getenv("MF_CONTENT_DIR")) options.contentRoot = dir;
  return options;
}

// A World on a 1080x1920 screen (canvas scale 1 at the default reference
// resolution), with helpers to build widgets and drive the pointer.
class UiFixture : public ::testing::Test {
 protected:
  UiFixture() : world(std::make_unique<engine::World>(ContentWorldOptions())), log(world->GetLog().AddCapture()) {
    SetScreen(1080, 1920);
  }
  void TearDown() override { world.reset(); }

  void SetScreen(int width, int height) {
    world->GetInput().SetScreenSize(width, height);
    world->Step();
  }
  glm::vec2 Screen() { return engine::UiScreenSize(*world); }

  engine::Canvas& MakeCanvas(int sortingOrder = 0, const std::string& name = "Canvas") {
    return engine::CreateCanvas(*world, name, sortingOrder);
  }
  // A rectangle of `size` centred at `position` relative to the parent's centre.
  engine::RectTransform& MakeRect(engine::Node& parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
    engine::Node& node = engine::CreateUiNode(*world, name, &parent);
    auto& rect = *node.GetComponent<engine::RectTransform>();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
  }
  engine::Image& MakeImage(engine::Node& parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
    return MakeRect(parent, name, position, size).GetNode().AddComponent<engine::Image>();
  }
  // An image with a button; `clicks` counts its clicks.
  engine::Button& MakeButton(engine::Node& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                             int* clicks = nullptr) {
    engine::Image& image = MakeImage(parent, name, position, size);
    auto& button = image.GetNode().AddComponent<engine::Button>();
    if (clicks != nullptr) button.onClick.AddListener([clicks] { ++*clicks; });
    return button;
  }

  // Screen pixel of a point given relative to the screen centre (canvas scale 1).
  glm::vec2 Centre(glm::vec2 offset = glm::vec2(0.0f)) { return Screen() * 0.5f + offset; }

  // Pointer helpers: each injects and runs one frame.
  void Press(glm::vec2 pixel) {
    world->GetInput().InjectPointerDown(pixel);
    world->Step();
  }
  void MoveTo(glm::vec2 pixel) {
    world->GetInput().InjectPointerMove(pixel);
    world->Step();
  }
  void Release(glm::vec2 pixel) {
    world->GetInput().InjectPointerUp(pixel);
    world->Step();
  }
  void Tap(glm::vec2 pixel) {
    Press(pixel);
    Release(pixel);
  }
  // Press at `from`, move to `to` in `steps` frames, release there.
  void Drag(glm::vec2 from, glm::vec2 to, int steps = 5) {
    Press(from);
    for (int i = 1; i <= steps; ++i) MoveTo(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    Release(to);
  }

  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) world->Step();
  }
  void Simulate(float seconds) { Steps(static_cast<int>(std::lround(seconds / world->GetTime().FixedStep()))); }

  engine::UiDrawList Draw() {
    engine::UiDrawList list;
    engine::BuildUiDrawList(*world, Screen(), list);
    return list;
  }

  std::unique_ptr<engine::World> world;
  engine::LogCapture& log;
};

// The screen box around a command's vertices.
inline engine::Rect BoundsOf(const engine::UiDrawList& list, const engine::UiDrawCommand& command) {
  engine::Rect box{list.vertices[command.firstVertex].position, list.vertices[command.firstVertex].position};
  for (uint32_t i = command.firstVertex; i < command.firstVertex + command.vertexCount; ++i) {
    box.min = glm::min(box.min, list.vertices[i].position);
    box.max = glm::max(box.max, list.vertices[i].position);
  }
  return box;
}

// Sum of the triangles' areas in a command.
inline float AreaOf(const engine::UiDrawList& list, const engine::UiDrawCommand& command) {
  float area = 0.0f;
  for (uint32_t i = command.firstVertex; i + 2 < command.firstVertex + command.vertexCount; i += 3) {
    const glm::vec2 a = list.vertices[i].position;
    const glm::vec2 b = list.vertices[i + 1].position;
    const glm::vec2 c = list.vertices[i + 2].position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

}  // namespace uitest
