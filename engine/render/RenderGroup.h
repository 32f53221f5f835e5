#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace engine {

// A character as far as culling goes: everything drawn under this node lies
// within `radius` of its position plus `centre` (in its own axes, unscaled).
// The draw list tests the group once, as one sphere: a group wholly off
// screen costs its parts nothing (not even their world matrices), one wholly
// in view skips their own tests. Parts casting blob shadows are still tested
// one by one, as a shadow can fall outside the sphere. A part finds its group
// when it goes live, and again if it is put under another parent.
class RenderGroup : public Component {
 public:
  RenderGroup() = default;
  RenderGroup(glm::vec3 centre, float radius) : centre(centre), radius(radius) {}

  glm::vec3 centre{0.0f};
  float radius = 1.0f;

  // The World-unique number its parts know it by; 0 before it first woke.
  std::uint32_t Id() const { return id; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class DrawListBuilder;
  std::uint32_t id = 0;
  // The builder's verdict for one frame: which build it was made in, and
  // 0 outside, 1 partly in view, 2 wholly in view.
  const void* testedBy = nullptr;
  std::uint64_t testedInBuild = 0;
  std::uint8_t verdict = 0;
};

}  // namespace engine
