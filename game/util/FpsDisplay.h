#pragma once

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace game {

// A smoothed frame rate on screen, for debugging.
class FpsDisplay : public engine::Component {
 public:
  engine::Text* fpsTxt = nullptr;  // set in the scene; not owned
  bool isShow = false;

  float deltaTime = 0.0f;
  float fps = 0.0f;
  float msec = 0.0f;

  // A label node with its own text, on `parent` (a canvas or one of its children).
  static FpsDisplay& Create(engine::World& world, engine::Node& parent);

 protected:
  void Update() override;
};

}  // namespace game
