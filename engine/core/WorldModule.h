#pragma once

namespace engine {

// State an engine module keeps per World for itself (the renderers' registry):
// made on first use by World::GetModule, freed with the World after its scene.
class WorldModule {
 public:
  virtual ~WorldModule() = default;
};

}  // namespace engine
