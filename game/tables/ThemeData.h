#pragma once

#include <string>
#include <vector>

namespace game {

// A road theme: the three road piece templates the builder lays.
struct ThemeItem {
  int ID = 0;
  std::string straightPiece;   // "Road_<ID>_Straight"
  std::string leftForkPiece;   // "Road_<ID>_ForkLeft"
  std::string rightForkPiece;  // "Road_<ID>_ForkRight"
};

class ThemeData {
 public:
  std::vector<ThemeItem> Themes;

  // The first theme with that ID, or none.
  const ThemeItem* GetThemeByID(int id) const {
    for (const ThemeItem& theme : Themes) {
      if (theme.ID == id) return &theme;
    }
    return nullptr;
  }
};

}  // namespace game
