/*
 * Takes the group's number from the World's registry on waking, returns it on destruction.
 */
#include "engine/render/RenderGroup.h"

#include "engine/render/RenderRegistry.h"

namespace engine {

void RenderGroup::Awake() { id = RenderRegistry::Of(GetWorld()).AddGroup(*this); }

void RenderGroup::OnDestroy() { RenderRegistry::Of(GetWorld()).RemoveGroup(id); }

}  // namespace engine
