#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

struct GameServices;

// The screens `preview --screen` can show, each as the player meets it: the
// main menu over the built level, the HUD during play, the end screen's two
// panels, and every popup over the menu.
std::vector<std::string> PreviewScreenNames();

// Builds the whole game (services and screens included) and brings up
// `screen` a few frames in. Returns false with the reason when the name is
// not one of PreviewScreenNames(). `services` must outlive the World.
bool BuildScreenPreview(engine::World& world, const std::string& screen, GameServices& services, std::string& error);

}  // namespace app
