#pragma once

namespace DUroreduvi::GUI {
class GUIManagerBase;
}

namespace game {

// Puts the game's screens on the GUI manager under their GUIName ids.
void RegisterGameScreens(DUroreduvi::GUI::GUIManagerBase& manager);

}  // namespace game
