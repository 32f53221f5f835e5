/*
 * Derives the world box afresh on each call from the mesh's local bounds.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Node.h"

namespace engine {

Bounds MeshRenderer::WorldBounds() const { return GetMesh().bounds.Transformed(GetNode().GetLocalToWorldMatrix()); }

}  // namespace engine
