#pragma once

namespace engine {
class World;
}

namespace game {

// Subscribes the GUI to the game core's screen and crowd-label events: the
// screens through the World's GUI manager, the label through the node the
// game manager names (uiShowNumberChar). Either missing is simply not told.
// Connects a World once: a World whose ShowMainMenu already has a listener
// counts as connected, and the call does nothing.
void ConnectScreenEvents(engine::World& world);

}  // namespace game
