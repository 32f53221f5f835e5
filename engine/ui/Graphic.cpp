/*
 * Gives a graphic's node its RectTransform on waking, unless it has one.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"

namespace engine {

void Graphic::Awake() { EnsureRectTransform(GetNode()); }

}  // namespace engine
