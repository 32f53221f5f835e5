/*
 * Builds the plain widgets that screens share and gives screens null-safe access to the player
 * record and product events. The widget builders rest on one placement helper, except the
 * backdrop, which stretches over its parent. Larger widgets are composed from smaller ones, so a
 * button is a node with an image and a button component plus a label child, and a card is a stack
 * of panels. Nothing is kept here between calls: the nodes hang under the parent passed in, and
 * callers get references to their components.
 */
#include "game/ui/screens/ScreenKit.h"

#include "engine/core/World.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/services/tracking/ProductTracking.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game::screens {

namespace {

// Both anchors sit on the same point, so sizeDelta is the real size rather than a margin against
// the parent. With the pivot in the middle, `offset` moves the node's centre.
engine::Node& Place(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 anchor,
                    glm::vec2 offset, glm::vec2 size) {
  engine::Node& node = engine::CreateUiNode(world, name, &parent);
  auto& rect = *node.GetComponent<engine::RectTransform>();
  rect.SetAnchors(anchor, anchor);
  rect.pivot = {0.5f, 0.5f};
  rect.anchoredPosition = offset;
  rect.sizeDelta = size;
  return node;
}

}  // namespace

engine::Image& AddPanel(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 anchor,
                        glm::vec2 offset, glm::vec2 size, glm::vec4 color) {
  engine::Image& image = Place(world, parent, name, anchor, offset, size).AddComponent<engine::Image>();
  image.color = color;
  return image;
}

engine::Image& AddBackdrop(engine::World& world, engine::Node& parent, const std::string& name, glm::vec4 color) {
  engine::Node& node = engine::CreateUiNode(world, name, &parent);
  node.GetComponent<engine::RectTransform>()->Stretch();
  engine::Image& image = node.AddComponent<engine::Image>();
  image.color = color;
  return image;
}

engine::Text& AddLabel(engine::World& world, engine::Node& parent, const std::string& name, const std::string& text,
                       glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, float fontSize, glm::vec4 color,
                       bool bold) {
  engine::Text& label = Place(world, parent, name, anchor, offset, size).AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  label.fontStyle = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
  label.alignment = engine::TextAnchor::MiddleCenter;
  // Words never take the pointer: a press on a caption belongs to its button
  // (or to the game below the screen).
  label.raycastTarget = false;
  return label;
}

engine::Button& AddButton(engine::World& world, engine::Node& parent, const std::string& name,
                          const std::string& caption, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
                          glm::vec4 color, float fontSize) {
  engine::Node& node = Place(world, parent, name, anchor, offset, size);
  node.AddComponent<engine::Image>().color = color;
  engine::Button& button = node.AddComponent<engine::Button>();
  // The child's name matters: UIEndGame finds it as "Caption" when it rewrites a button's text.
  AddLabel(world, node, "Caption", caption, {0.5f, 0.5f}, {0.0f, 0.0f}, size, fontSize, kInk);
  return button;
}

engine::Image& AddCard(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 offset,
                       glm::vec2 size, float headerHeight, glm::vec4 body) {
  const glm::vec2 centre{0.5f, 0.5f};
  // Siblings are added back to front. The shadow is 12 units wider on each side and 18 lower, so
  // it shows 30 units below the body and stays hidden above it; the rim shows 8 units all round.
  AddPanel(world, parent, name + "Shadow", centre, offset + glm::vec2(0.0f, -18.0f), size + glm::vec2(24.0f),
           {0.0f, 0.0f, 0.0f, 0.45f});
  AddPanel(world, parent, name + "Rim", centre, offset, size + glm::vec2(16.0f), kCardRim);
  engine::Image& card = AddPanel(world, parent, name, centre, offset, size, body);
  if (headerHeight > 0.0f) {
    // Anchored to the body's top edge and lowered by half its height: a 120 high header has its
    // centre 60 below the edge.
    AddPanel(world, card.GetNode(), "Header", {0.5f, 1.0f}, {0.0f, -headerHeight * 0.5f}, {size.x, headerHeight},
             kCardHeader);
  }
  return card;
}

engine::Image& AddAdBadge(engine::World& world, engine::Node& button, glm::vec2 size, float fontSize) {
  // At the default 100 x 64 the centre lies 35 right of and 9.6 below the corner, so the tag
  // sticks out 15 to the left and 22.4 above.
  engine::Image& badge = AddPanel(world, button, "AdBadge", {0.0f, 1.0f}, {size.x * 0.35f, -size.y * 0.15f}, size, kGold);
  badge.raycastTarget = false;  // a press on the tag is a press on the button
  AddLabel(world, badge.GetNode(), "Caption", "AD", {0.5f, 0.5f}, {0.0f, 0.0f}, size, fontSize,
           {0.08f, 0.09f, 0.2f, 1.0f});
  return badge;
}

UserData* Record(engine::World& world) {
  GSystem* system = GSystem::Instance(world);
  // The pointer is borrowed from GSystem, which keeps ownership.
  return system != nullptr ? system->userData.get() : nullptr;
}

ProductTracking* Tracking(engine::World& world) {
  GameTrackingManager* trackers = world.GetSingleton<GameTrackingManager>();
  return trackers != nullptr ? trackers->productTracking.get() : nullptr;
}

std::string ReplaceFirst(std::string text, const std::string& token, const std::string& value) {
  const size_t at = text.find(token);
  // Without a match the text comes back unchanged, and later occurrences of the token stay as they
  // are.
  if (at != std::string::npos) text.replace(at, token.size(), value);
  return text;
}

}  // namespace game::screens
