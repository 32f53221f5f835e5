#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class Node;
class TextMesh;
}  // namespace engine

namespace game {

// One step of the multiplier stair at the finish.
class QB_StepController : public engine::Component {
 public:
  float multiPoint = 1.0f;
  engine::Node* cube = nullptr;  // the column under the step
  engine::TextMesh* txtMultiPointValue = nullptr;
  std::string paramMetallic = "_Metallic";

  // Sets the multiplier and its label ("x1.2").
  void SetMultiPoint(float value);
  float GetMultiPoint() const { return multiPoint; }
  // Stretches the column down to the ground.
  void Init();
  // Flashes the step `time` times.
  void PlayAnim(int time);

 protected:
  void Update() override;

 private:
  void SetMetallic(float value);
};

}  // namespace game
