#pragma once

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

enum class FontStyle : uint8_t { Normal, Bold };

// A label drawn from a font atlas, laid out inside its rectangle. Fonts are
// content paths loaded once per World (see UiSystem); a font that cannot be
// loaded logs an error once and the text draws nothing.
// Labels do not take the pointer unless raycastTarget is set, so a caption
// never steals a tap from the button under it.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  std::string font;      // empty: the UI's default font
  std::string boldFont;  // used with FontStyle::Bold; empty: the UI's default bold font
  FontStyle fontStyle = FontStyle::Normal;
  float fontSize = 40.0f;  // canvas units per em
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  float lineSpacing = 1.0f;

  // The font this text draws with, or null when it cannot be loaded.
  const Font* GetFont() const;
  // Width and height of the text on one line per line break, in canvas units.
  glm::vec2 GetPreferredSize() const;

  void Populate(UiMeshBuilder& mesh, const UiFrame& frame) override;

 private:
  struct LayoutKey {
    std::string text;
    const Font* font = nullptr;
    TextLayoutOptions options;
  };
  bool KeyMatches(const Font* usedFont, const TextLayoutOptions& options) const;

  LayoutKey cachedKey;
  TextLayout cachedLayout;
  bool cacheValid = false;
};

}  // namespace engine
