#pragma once

#include "engine/ui/UiBehaviour.h"

namespace engine {

// Clips what its descendants draw to this node's rectangle (scroll view
// viewports, bars revealed by a growing mask). Pointer hits outside it are
// ignored for the descendants as well. The clip is the rectangle's
// axis-aligned screen box.
class RectMask : public UiBehaviour {};

}  // namespace engine
