#pragma once

#include "engine/math/MathTypes.h"
#include "engine/random/RandomSource.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

struct Texture;

// A range a value is picked from at random for each particle.
struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;
  FloatRange() = default;
  FloatRange(float value) : min(value), max(value) {}  // NOLINT: a constant is a range
  FloatRange(float low, float high) : min(low), max(high) {}
};

// Extra particles at a moment of each cycle: `count` of them, `cycles` times
// `interval` seconds apart.
struct ParticleBurst {
  float time = 0.0f;
  int count = 10;
  int cycles = 1;
  float interval = 0.01f;
};

enum class ParticleShape : std::uint8_t {
  Point,       // from the origin, in every direction
  Sphere,      // from inside a sphere, outward
  Hemisphere,  // from inside the upper half (+y), outward
  Cone,        // from a disc in the xz plane, up (+y) within `coneAngle`
  Box,         // from inside a box, up (+y)
};

enum class ParticleRenderMode : std::uint8_t {
  Billboard,   // square facing the camera
  Stretched,   // stretched along its velocity (sparks)
  Horizontal,  // lying flat on the ground, facing up (floor ink)
};

enum class ParticleBlend : std::uint8_t { Alpha, Additive };

// Settings of a particle effect; set them before Play. Sizes and distances are
// in world units, angles in degrees, times in seconds of game time.
struct ParticleSettings {
  float duration = 1.0f;  // one emission cycle
  bool looping = true;
  bool playOnAwake = true;  // plays each time the node becomes active
  FloatRange startLifetime{1.0f};
  FloatRange startSpeed{2.0f};
  FloatRange startSize{0.3f};
  FloatRange startRotation{0.0f};
  FloatRange angularVelocity{0.0f};
  glm::vec4 startColor{1.0f};
  // With palette entries, each particle takes one of them instead of startColor.
  std::vector<glm::vec4> palette;
  // Colour and size multipliers at the end of a particle's life (start is 1).
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float endSize = 1.0f;
  float gravity = 0.0f;  // multiples of 9.81 units/s² downward
  float drag = 0.0f;     // per second
  float emissionRate = 10.0f;  // per second while emitting
  std::vector<ParticleBurst> bursts;
  int maxParticles = 500;
  ParticleShape shape = ParticleShape::Cone;
  float radius = 0.5f;
  float coneAngle = 25.0f;
  glm::vec3 boxSize{1.0f};
  // World: particles stay where they were born when the node moves.
  bool worldSpace = true;
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  ParticleBlend blend = ParticleBlend::Alpha;
  float stretch = 0.05f;  // Stretched mode: seconds of travel the streak covers
  // Null draws a soft round dot, or a plain square with `square` set (confetti).
  const Texture* texture = nullptr;
  bool square = false;
};

struct Particle {
  glm::vec3 position{0.0f};  // world space, or the node's space if not worldSpace
  glm::vec3 velocity{0.0f};
  glm::vec4 startColor{1.0f};
  float startSize = 1.0f;
  float rotation = 0.0f;  // degrees
  float angularVelocity = 0.0f;
  float age = 0.0f;
  float lifetime = 1.0f;

  float NormalizedAge() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

// A particle effect: hit sparks, explosions, confetti, floor ink. It simulates
// in LateUpdate with the frame's game time whether or not anything is drawn,
// so headless game code can ask IsAlive.
class ParticleSystem : public Renderer {
 public:
  ParticleSystem() { castShadows = false; }
  explicit ParticleSystem(ParticleSettings settings) : settings(std::move(settings)) { castShadows = false; }

  RendererKind Kind() const override { return RendererKind::Particles; }

  ParticleSettings settings;

  // Starts emitting from the beginning of a cycle; does nothing while already playing.
  void Play(bool withChildren = true);
  // Stops emitting; live particles finish their lives unless `clear` is set.
  void Stop(bool withChildren = true, bool clear = false);
  // Removes every live particle (emission goes on if playing).
  void Clear(bool withChildren = true);
  // Playing or still showing particles; with children, any effect below counts too.
  bool IsAlive(bool withChildren = true) const;
  // Emits `count` particles at once, playing or not.
  void Emit(int count);

  bool IsPlaying() const { return playing; }
  bool IsEmitting() const { return emitting; }
  int ParticleCount() const { return static_cast<int>(particles.size()); }
  const std::vector<Particle>& Particles() const { return particles; }
  float Time() const { return cycleTime; }

  // Advances the effect; LateUpdate calls it with the frame's game time.
  void Simulate(float deltaTime);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void SpawnOne();
  std::vector<ParticleSystem*> WithChildren(bool withChildren) const;

  std::vector<Particle> particles;
  RandomSource random;
  bool playing = false;
  bool emitting = false;
  float cycleTime = 0.0f;
  float emissionDebt = 0.0f;
  std::vector<int> burstCyclesDone;  // per burst, in the current cycle
};

}  // namespace engine
