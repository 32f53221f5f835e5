#pragma once

#include "engine/math/MathTypes.h"

#include <string>

namespace engine {
class Button;
class Image;
class Node;
class Text;
class World;
}  // namespace engine

namespace game {
class ProductTracking;
class UserData;
}  // namespace game

namespace game::screens {

// The few widget shapes every screen is built from, in canvas units of the
// 1080 x 1920 reference layout.

// A coloured rectangle anchored at `anchor` (0..1 of the parent) with its
// centre offset by `offset`.
engine::Image& AddPanel(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 anchor,
                        glm::vec2 offset, glm::vec2 size, glm::vec4 color);
// A panel covering the whole parent.
engine::Image& AddBackdrop(engine::World& world, engine::Node& parent, const std::string& name, glm::vec4 color);
// A centred line of text in a box of `size`.
engine::Text& AddLabel(engine::World& world, engine::Node& parent, const std::string& name, const std::string& text,
                       glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, float fontSize, glm::vec4 color,
                       bool bold = true);
// A coloured button with a bold caption.
engine::Button& AddButton(engine::World& world, engine::Node& parent, const std::string& name,
                          const std::string& caption, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
                          glm::vec4 color, float fontSize = 72.0f);

// Colours the screens share.
inline constexpr glm::vec4 kInk{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kGold{1.0f, 0.84f, 0.2f, 1.0f};
inline constexpr glm::vec4 kGreen{0.16f, 0.74f, 0.3f, 1.0f};
inline constexpr glm::vec4 kRed{0.88f, 0.2f, 0.18f, 1.0f};
inline constexpr glm::vec4 kShade{0.04f, 0.06f, 0.16f, 0.72f};

// ---- popups ----
inline constexpr glm::vec4 kCardBody{0.13f, 0.17f, 0.34f, 1.0f};
inline constexpr glm::vec4 kCardRim{0.36f, 0.44f, 0.78f, 1.0f};
inline constexpr glm::vec4 kCardHeader{0.2f, 0.27f, 0.55f, 1.0f};
inline constexpr glm::vec4 kMuted{0.42f, 0.45f, 0.55f, 1.0f};
// A popup card centred `offset` from the parent's centre: a drop shadow, a
// light rim and the body, with a header band of `headerHeight` across its
// top (none at 0). Widgets go on the returned body, laid out from its centre.
engine::Image& AddCard(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 offset,
                       glm::vec2 size, float headerHeight = 0.0f, glm::vec4 body = kCardBody);

// ---- ad offers ----
// The gold "AD" tag on the top-left corner of a button paid for with a video.
engine::Image& AddAdBadge(engine::World& world, engine::Node& button, glm::vec2 size = {100.0f, 64.0f},
                          float fontSize = 48.0f);

// ---- what screens read ----
// The player record and the product events, or null when the scene has none.
UserData* Record(engine::World& world);
ProductTracking* Tracking(engine::World& world);
// `text` with the first `token` replaced by `value` ("Level {0}").
std::string ReplaceFirst(std::string text, const std::string& token, const std::string& value);

// The dark rim and blue face of the menu's and the HUD's panels.
inline constexpr glm::vec4 kPanelRim{0.03f, 0.04f, 0.12f, 0.88f};
inline constexpr glm::vec4 kPanelFace{0.12f, 0.16f, 0.34f, 0.94f};

}  // namespace game::screens
