#pragma once

#include "engine/core/Component.h"

namespace game {

// Removes its own object as soon as it starts: for things a template carries
// only while it is authored or previewed.
class DestroyOnLoad : public engine::Component {
 protected:
  void Start() override;
};

}  // namespace game
