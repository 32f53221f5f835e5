#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/ShaderProperty.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Material;
class Mesh;
class MeshRenderer;
}  // namespace engine

namespace game {

// One playable map: the material whose shader reads it (carrying its length
// as "_AnimLen") and the mesh it moves.
struct AnimationItem {
  std::string AnimName;
  engine::Material* AnimMaterial = nullptr;
  const engine::Mesh* ModelMesh = nullptr;
  bool Loop = true;
  std::string NextAnim;  // played when a clip that does not loop is done; empty: it holds its end
};

// Plays baked animation maps by handing the shader a time ("_AnimTime")
// within the map's length ("_AnimLen"); its owner calls OnUpdate each frame.
// A clip that does not loop stops at 98 % of its length and reports that once.
class AnimationInstancingController : public engine::Component {
 public:
  static constexpr float kStopAt = 0.98f;

  std::vector<AnimationItem> animDatas;
  engine::MeshRenderer* charMesh = nullptr;
  float playSpeed = 0.5f;
  engine::MeshRenderer* meshFilter = nullptr;
  engine::MaterialPropertyBlock propertyBlock;
  float totalTimePlay = 0.0f;
  float animLength = 0.0f;
  bool isLoop = true;
  bool isStop = true;
  bool isUsePropertyBlock = false;
  bool changeColor = false;
  const engine::PropertyId animTimeId = engine::PropertyToId("_AnimTime");
  const engine::PropertyId animLenId = engine::PropertyToId("_AnimLen");
  const engine::PropertyId customColorId = engine::PropertyToId("_CustomColor");
  std::function<void()> onAnimDone;
  const AnimationItem* currentAnimPlaying = nullptr;
  float proccessAnim = 0.0f;

  void Init();
  // The item of exactly that name, or null.
  const AnimationItem* Find(std::string_view key) const;
  // An unknown key is logged as an error and changes nothing.
  void SetAnim(std::string_view key, bool loop, bool usePropertyBlock, float percentStart,
               std::function<void()> onComplete);
  // Writes the time into the renderer's own overrides, keeping whatever else
  // they hold (the character's tint).
  void OnUpdate(float deltaTime);
  void SetColor(engine::Vector4 color);
  void Enable(bool value);
  float GetAnimLength() const { return animLength; }
  void SetPropertyData(engine::Material* material);
  void Clear();

 private:
  void WriteTime();
};

}  // namespace game
