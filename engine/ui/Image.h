#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

#include <cstdint>

namespace engine {

enum class ImageType : uint8_t {
  Simple,  // the sprite stretched over the rectangle
  Filled,  // only fillAmount of it, cut by fillMethod (bars, timers, icons filling up)
};

enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

// Where a fill starts. Horizontal: Left, Right; Vertical: Bottom, Top;
// Radial360: Bottom, Right, Top, Left (the direction of the first edge).
enum class FillOrigin : uint8_t { Left = 0, Right = 1, Bottom = 0, Top = 1 };
enum class RadialOrigin : uint8_t { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// A coloured rectangle, optionally textured with a sprite. Without a sprite it
// draws plain colour (command texture null).
class Image : public Graphic {
 public:
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  uint8_t fillOrigin = 0;  // FillOrigin or RadialOrigin, by method
  float fillAmount = 1.0f;  // 0..1; values outside are clamped
  bool fillClockwise = true;  // Radial360 only
  // Shrinks the drawn part to the sprite's aspect ratio, centred in the rectangle.
  bool preserveAspect = false;

  void SetFillOrigin(FillOrigin origin) { fillOrigin = static_cast<uint8_t>(origin); }
  void SetFillOrigin(RadialOrigin origin) { fillOrigin = static_cast<uint8_t>(origin); }
  // Sizes the rectangle to the sprite's texels (nothing without a texture).
  void SetNativeSize();

  void Populate(UiMeshBuilder& mesh, const UiFrame& frame) override;
};

}  // namespace engine
