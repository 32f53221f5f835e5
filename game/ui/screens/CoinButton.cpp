/*
 * Shows the player's coin total and keeps it current. Build lays out the pill and stores the text
 * pointer; Start copies the record's present value and then subscribes, so later changes arrive
 * through OnCoinChanged. Start also stores the listener id and the record, which OnDestroy needs
 * to unsubscribe.
 */
#include "game/ui/screens/CoinButton.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/GSystem.h"
#include "game/ui/screens/ScreenKit.h"

namespace game {

using namespace screens;

namespace {

constexpr glm::vec4 kPillRim{0.03f, 0.04f, 0.12f, 0.85f};
constexpr glm::vec4 kPillFace{0.1f, 0.13f, 0.3f, 0.9f};
constexpr glm::vec4 kCoinShine{1.0f, 0.93f, 0.55f, 1.0f};

}  // namespace

void CoinButton::Start() {
  GSystem* system = GSystem::Instance(GetWorld());
  // Without a record the label keeps the "0" it was built with, and subscribed stays null, so
  // OnDestroy has nothing to undo.
  if (system == nullptr || system->userData == nullptr) return;
  UserData& record = *system->userData;
  OnCoinChanged(record.Coins);
  listenerId = record.onCoinChanged.Add([this](int32_t value) { OnCoinChanged(value); });
  subscribed = &record;
}

void CoinButton::OnDestroy() {
  // The listener holds this label; the record outlives most screens, so it
  // must not call a label that is gone. Only the record it was added to can
  // drop it, and only while that record is still the live one.
  if (subscribed == nullptr) return;
  GSystem* system = GetWorld().GetSingleton<GSystem>();
  if (system != nullptr && system->userData.get() == subscribed) subscribed->onCoinChanged.Remove(listenerId);
  subscribed = nullptr;
}

void CoinButton::OnCoinChanged(int32_t value) {
  if (coinNumber != nullptr) coinNumber->text = std::to_string(value);
}

CoinButton& CoinButton::Build(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 anchor,
                              glm::vec2 offset, glm::vec2 size) {
  engine::Image& rim = AddPanel(world, parent, name, anchor, offset, size, kPillRim);
  engine::Node& node = rim.GetNode();
  CoinButton& label = node.AddComponent<CoinButton>();
  const glm::vec2 centre{0.5f, 0.5f};
  AddPanel(world, node, "Face", centre, {0.0f, 0.0f}, size - glm::vec2(12.0f), kPillFace);
  const float icon = size.y * 0.64f;
  // Centres the icon in a square as wide as the pill is high, at its left end: -115 for 340 by
  // 110.
  const float iconX = -size.x * 0.5f + size.y * 0.5f;
  engine::Image& coin = AddPanel(world, node, "CoinIcon", centre, {iconX, 0.0f}, {icon, icon}, kGold);
  AddPanel(world, coin.GetNode(), "Shine", centre, {0.0f, 0.0f}, glm::vec2(icon * 0.5f), kCoinShine);
  // The text starts where that square ends and stops 16 short of the right edge: at 340 by 110 it
  // is 214 wide, from -60 to 154.
  const float textWidth = size.x - size.y - 16.0f;
  engine::Text& number =
      AddLabel(world, node, "CoinNumber", "0", centre, {iconX + size.y * 0.5f + textWidth * 0.5f, 0.0f},
               {textWidth, size.y}, size.y * 0.6f, kGold);
  label.coinNumber = &number;
  return label;
}

}  // namespace game
