/*
 * Runs a particle effect on the CPU. Each Simulate step first ages and moves the live particles,
 * then advances the emission cycle, turning the steady rate and the bursts into SpawnOne calls.
 * `emitting` says whether new particles are produced, while `playing` stays set after emission
 * ends until the last particle is gone. Play, Stop, Clear and IsAlive apply to this system alone
 * or to those below it as well.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ParticleSystem::Awake() {
  // Each effect draws from its own sequence, seeded once from the World's, so
  // effects never shift the random numbers the game logic sees later.
  random.Seed((static_cast<uint64_t>(GetWorld().GetRandom().NextUInt()) << 32) | 0x9e3779b9u);
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  // Starts this system alone; systems on child nodes go by their own playOnAwake when they are
  // enabled.
  if (settings.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  Renderer::OnDisable();
  // An effect switched off (a pooled effect going back) leaves nothing behind.
  playing = false;
  emitting = false;
  particles.clear();
}

void ParticleSystem::LateUpdate() { Simulate(GetWorld().GetTime().deltaTime); }

// This system comes first and is skipped in the search results, so none is handled twice. The
// const_cast lets the const IsAlive share this list with the methods that modify it.
std::vector<ParticleSystem*> ParticleSystem::WithChildren(bool withChildren) const {
  std::vector<ParticleSystem*> systems{const_cast<ParticleSystem*>(this)};
  if (!withChildren) return systems;
  for (ParticleSystem* child : GetNode().GetComponentsInChildren<ParticleSystem>()) {
    if (child != this) systems.push_back(child);
  }
  return systems;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* system : WithChildren(withChildren)) {
    // Tests `emitting`, not `playing`: a stopped effect whose last particles are still fading can
    // be started again, and those particles live on beside the new ones.
    if (system->emitting) continue;
    system->playing = true;
    system->emitting = true;
    system->cycleTime = 0.0f;
    system->emissionDebt = 0.0f;
    system->burstCyclesDone.assign(system->settings.bursts.size(), 0);
  }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  for (ParticleSystem* system : WithChildren(withChildren)) {
    system->emitting = false;
    if (clear) system->particles.clear();
    // With particles left, `playing` stays true and Simulate clears it once they have died.
    if (system->particles.empty()) system->playing = false;
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* system : WithChildren(withChildren)) {
    system->particles.clear();
    if (!system->emitting) system->playing = false;
  }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  for (const ParticleSystem* system : WithChildren(withChildren)) {
    if (system->emitting || !system->particles.empty()) return true;
  }
  return false;
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::SpawnOne() {
  // At the cap the request is dropped, not queued. A negative maximum counts as 0.
  if (static_cast<int>(particles.size()) >= std::max(0, settings.maxParticles)) return;
  glm::vec3 position{0.0f};
  glm::vec3 direction{0.0f, 1.0f, 0.0f};
  switch (settings.shape) {
    case ParticleShape::Point:
      direction = random.OnUnitSphere();
      break;
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
      position = random.InsideUnitSphere() * settings.radius;
      direction = random.OnUnitSphere();
      if (settings.shape == ParticleShape::Hemisphere) {
        position.y = std::abs(position.y);
        direction.y = std::abs(direction.y);
      }
      // Outward means away from the centre. The random direction drawn above remains only when the
      // position is practically at the centre, as with radius 0, where normalising would divide by
      // zero.
      if (SqrMagnitude(position) > 1e-6f) direction = glm::normalize(position);
      break;
    }
    case ParticleShape::Cone: {
      const glm::vec2 disc = random.InsideUnitCircle();
      position = glm::vec3(disc.x, 0.0f, disc.y) * settings.radius;
      // The same disc point sets both start and lean, so particles fan out: straight up from the
      // middle, at the full cone angle from the rim. With a cone angle of 45 the tangent is 1, so
      // a rim particle leans 45 degrees and one halfway out about 27.
      glm::vec2 spread = disc;
      if (settings.radius <= 0.0f) {
        const float azimuth = random.Range(0.0f, 2.0f * kPi);
        spread = glm::vec2(std::cos(azimuth), std::sin(azimuth)) * random.Value();
      }
      // The clamp stops short of 90 degrees, where the tangent blows up.
      const float lean = std::tan(std::clamp(settings.coneAngle, 0.0f, 89.0f) * kDeg2Rad);
      direction = glm::normalize(glm::vec3(spread.x * lean, 1.0f, spread.y * lean));
      break;
    }
    case ParticleShape::Box:
      position = glm::vec3(random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f)) *
                 settings.boxSize;
      break;
  }

  Particle particle;
  const float speed = random.Range(settings.startSpeed.min, settings.startSpeed.max);
  if (settings.worldSpace) {
    const Node& node = GetNode();
    particle.position = node.TransformPoint(position);
    // Normalising after the transform makes the speed exactly the one drawn, whatever length the
    // transformed direction has.
    particle.velocity = Normalize(node.TransformDirection(direction)) * speed;
  } else {
    particle.position = position;
    particle.velocity = direction * speed;
  }
  // The floor keeps lifetimes above zero, so dividing age by lifetime is well defined.
  particle.lifetime = std::max(1e-3f, random.Range(settings.startLifetime.min, settings.startLifetime.max));
  particle.startSize = random.Range(settings.startSize.min, settings.startSize.max);
  particle.rotation = random.Range(settings.startRotation.min, settings.startRotation.max);
  particle.angularVelocity = random.Range(settings.angularVelocity.min, settings.angularVelocity.max);
  if (!settings.palette.empty()) {
    particle.startColor = settings.palette[static_cast<size_t>(
        random.Range(0, static_cast<int32_t>(settings.palette.size())))];
  } else {
    particle.startColor = settings.startColor;
  }
  particles.push_back(particle);
}

void ParticleSystem::Simulate(float deltaTime) {
  if (deltaTime <= 0.0f) return;

  // Age and move what is alive.
  const glm::vec3 gravity(0.0f, -9.81f * settings.gravity, 0.0f);
  // Share of the velocity kept this step: drag 2 over 0.1 s keeps 0.8. The floor at 0 stops strong
  // drag on a long frame from reversing the motion.
  const float keep = settings.drag > 0.0f ? std::max(0.0f, 1.0f - settings.drag * deltaTime) : 1.0f;
  for (size_t i = 0; i < particles.size();) {
    Particle& p = particles[i];
    p.age += deltaTime;
    if (p.age >= p.lifetime) {
      // Fills the gap with the last particle and leaves `i` alone, so the moved one is still
      // updated this step. Particle order is therefore not stable.
      p = particles.back();
      particles.pop_back();
      continue;
    }
    p.velocity = (p.velocity + gravity * deltaTime) * keep;
    p.position += p.velocity * deltaTime;
    p.rotation += p.angularVelocity * deltaTime;
    ++i;
  }

  if (emitting) {
    burstCyclesDone.resize(settings.bursts.size(), 0);  // bursts may be edited while playing
    // A positive minimum makes every new cycle use up some of `remaining`, so the loop below can
    // finish.
    const float duration = std::max(settings.duration, 1e-3f);
    float remaining = deltaTime;
    // A long frame may cross the end of a cycle (or several): finish each
    // cycle's bursts before starting the next.
    while (remaining > 0.0f && emitting) {
      // Stops at the cycle's end: a 2.5 s frame with a 1 s looping cycle runs as steps of 1, 1 and
      // 0.5.
      const float step = std::min(remaining, duration - cycleTime);
      remaining -= step;
      cycleTime += step;
      // Carries fractions between frames: at 10 per second and 0.016 s frames the debt grows by
      // 0.16, so the seventh frame reaches 1.12, spawns one and keeps 0.12. Spawns refused at the
      // cap are still paid off, so no backlog builds up.
      emissionDebt += std::max(0.0f, settings.emissionRate) * step;
      while (emissionDebt >= 1.0f) {
        SpawnOne();
        emissionDebt -= 1.0f;
      }
      for (size_t b = 0; b < settings.bursts.size(); ++b) {
        const ParticleBurst& burst = settings.bursts[b];
        // Catches up on every repeat now due: time 0.5, interval 0.1 and 3 cycles fire at 0.5, 0.6
        // and 0.7, and a step that ends at 0.65 fires the first two together. Repeats due after
        // the cycle's end do not fire.
        while (burstCyclesDone[b] < burst.cycles &&
               burst.time + static_cast<float>(burstCyclesDone[b]) * std::max(burst.interval, 0.0f) <= cycleTime) {
          Emit(burst.count);
          ++burstCyclesDone[b];
        }
      }
      if (cycleTime >= duration) {
        if (settings.looping) {
          cycleTime = 0.0f;
          std::fill(burstCyclesDone.begin(), burstCyclesDone.end(), 0);
          if (remaining <= 0.0f) break;
        } else {
          emitting = false;
        }
      }
    }
  }
  // Checked last, so a one-shot effect whose final step still spawned particles goes on playing
  // until they die.
  if (!emitting && particles.empty()) playing = false;
}

}  // namespace engine
