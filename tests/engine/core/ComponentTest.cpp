#include "engine/core/Component.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The hooks are protected on Component, so each kind of override is tried
// with the access a game component would give it.
class Plain : public engine::Component {};
class PlainFinal final : public engine::Component {};
class PublicUpdate : public engine::Component {
 public:
  void Update() override {}
};
class ProtectedLate : public engine::Component {
 protected:
  void LateUpdate() override {}
};
class PrivateBoth : public engine::Component {
  void Update() override {}
  void LateUpdate() override {}
};
class InheritsProtectedLate : public ProtectedLate {};

struct HookCase {
  const char* name;
  bool overridesUpdate;
  bool overridesLateUpdate;
  bool wantUpdate;
  bool wantLateUpdate;
};

// Whether a type enters the World's per-frame lists: a component that
// inherits Component's own no-op hooks (renderers, colliders, bodies: the
// thousands in a crowd scene) must stay off them.
TEST(ComponentTest, OnlyTypesThatOverrideAFrameHookAreCalledEachFrame) {
  const std::vector<HookCase> cases = {
      {"Plain", engine::OverridesUpdate<Plain>(), engine::OverridesLateUpdate<Plain>(), false, false},
      {"PlainFinal", engine::OverridesUpdate<PlainFinal>(), engine::OverridesLateUpdate<PlainFinal>(), false, false},
      {"MeshRenderer", engine::OverridesUpdate<engine::MeshRenderer>(),
       engine::OverridesLateUpdate<engine::MeshRenderer>(), false, false},
      {"CapsuleCollider", engine::OverridesUpdate<engine::CapsuleCollider>(),
       engine::OverridesLateUpdate<engine::CapsuleCollider>(), false, false},
      {"Rigidbody", engine::OverridesUpdate<engine::Rigidbody>(), engine::OverridesLateUpdate<engine::Rigidbody>(),
       false, false},
      {"PublicUpdate", engine::OverridesUpdate<PublicUpdate>(), engine::OverridesLateUpdate<PublicUpdate>(), true,
       false},
      {"ProtectedLate", engine::OverridesUpdate<ProtectedLate>(), engine::OverridesLateUpdate<ProtectedLate>(),
       false, true},
      {"PrivateBoth", engine::OverridesUpdate<PrivateBoth>(), engine::OverridesLateUpdate<PrivateBoth>(), true,
       true},
      {"InheritsProtectedLate", engine::OverridesUpdate<InheritsProtectedLate>(),
       engine::OverridesLateUpdate<InheritsProtectedLate>(), false, true},
  };
  for (const HookCase& c : cases) {
    EXPECT_EQ(c.overridesUpdate, c.wantUpdate) << c.name << " Update";
    EXPECT_EQ(c.overridesLateUpdate, c.wantLateUpdate) << c.name << " LateUpdate";
  }
}

}  // namespace
