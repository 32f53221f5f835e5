#pragma once

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/WorldFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace rendertest {

// A World with a camera at the origin looking along +z and a builder that
// turns the scene into a draw list, as the GL renderer does, without GL.
class RenderFixture : public testsupport::WorldFixture {
 protected:
  RenderFixture() {
    engine::Node& eye = world->CreateNode("Camera");
    eye.SetTag("MainCamera");
    camera = &eye.AddComponent<engine::Camera>();
  }

  engine::Material& NewMaterial(const std::string& name, glm::vec4 color = glm::vec4(1.0f)) {
    materials.push_back(std::make_unique<engine::Material>(name));
    materials.back()->SetMainColor(color);
    return *materials.back();
  }

  engine::MeshRenderer& AddMesh(engine::PrimitiveType type, engine::Material& material, glm::vec3 position,
                                engine::Node* parent = nullptr) {
    engine::Node& node = world->CreateNode(engine::PrimitiveName(type), parent);
    node.SetPosition(position);
    return node.AddComponent<engine::MeshRenderer>(type, &material);
  }

  const engine::DrawList& Build(glm::ivec2 viewport = {540, 960}) {
    builder.Build(*world, viewport, drawList);
    return drawList;
  }

  // Instances of every batch, in draw order.
  std::vector<engine::MeshInstance> InstancesOf(const std::vector<engine::MeshBatch>& batches) const {
    std::vector<engine::MeshInstance> out;
    for (const engine::MeshBatch& batch : batches) {
      for (std::uint32_t i = 0; i < batch.instanceCount; ++i) out.push_back(drawList.instances[batch.firstInstance + i]);
    }
    return out;
  }

  // The instance drawn for the renderer whose node sits at `position`.
  const engine::MeshInstance* InstanceAt(glm::vec3 position) const {
    for (const engine::MeshInstance& instance : drawList.instances) {
      if (glm::length(glm::vec3(instance.model[3]) - position) < 1e-4f) return &instance;
    }
    return nullptr;
  }

  engine::Camera* camera = nullptr;
  std::vector<std::unique_ptr<engine::Material>> materials;
  engine::DrawListBuilder builder;
  engine::DrawList drawList;
};

}  // namespace rendertest
