#include "app/run/AutoplayBot.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/GunConfigCollection.h"
#include "game/tables/UpgradeCollections.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "game/level/QB_LevelController.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/UIBonusLevel.h"
#include "game/ui/screens/UIDialog.h"
#include "game/ui/screens/UIEndGame.h"
#include "game/ui/screens/UIMainMenu.h"
#include "game/ui/screens/UIProgressionComplete.h"
#include "game/ui/screens/UIRating.h"
#include "game/ui/screens/UIUpgradeItem.h"
#include "game/units/QB_GateController.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/QB_GunItem.h"
#include "game/units/enemies/QB_BarrelTrap.h"
#include "game/units/enemies/QB_EnemyBossSoloController.h"
#include "game/units/traps/BladeTraps.h"
#include "game/units/traps/PushTraps.h"
#include "game/units/traps/QB_TrapBomb.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace app {

using DUroreduvi::GUI::GUI_UIEndGameHandler;
using DUroreduvi::GUI::GUI_UIMainMenuHandler;
using DUroreduvi::GUI::QB_GUIManager;

namespace {

// How far ahead (world units) the bot looks for gates and pick-ups.
constexpr float kLookAhead = 28.0f;
// A drag moves the anchor by scaleXFactor x the screen fraction; the bot drags
// at most this many pixels a frame, like a quick thumb.
constexpr float kMaxDragPixels = 40.0f;

// The crowd after passing through a gate half.
// Worked in 64 bits and clamped: a gate of +2147483647 must compare, not wrap.
int CrowdAfter(int crowd, bool sameColor, game::ItemType type, int number) {
  const int64_t c = crowd;
  const int64_t n = number;
  int64_t after = c - n;
  if (sameColor) {
    after = type == game::ItemType::Mul ? c * n : c + n;
  } else if (type == game::ItemType::Mul) {
    after = n <= 0 ? c : c - c / n;
  }
  return static_cast<int>(std::clamp<int64_t>(after, INT32_MIN, INT32_MAX));
}

bool ShownAndActive(QB_GUIManager* gui, int id) { return gui != nullptr && gui->IsShowed(id); }

// How far ahead (seconds of running) the bot steers round hazards.
constexpr float kHazardSeconds = 2.5f;
// Room kept between a soldier and a hazard, world units.
constexpr float kHazardPad = 0.35f;
// Seconds the crowd needs to move back into a gate half after a dodge.
constexpr float kShiftSeconds = 0.8f;
// Candidate crowd centres are tried this far apart.
constexpr float kStep = 0.1f;
// Seconds the bot waits on the claim panel for the offer of a filled weapon bar.
constexpr double kOfferWait = 4.0;

// The part a trap slides back and forth with its shuttle and speed, when it
// moves that way (sliding saw, moving mine, moving drop platform).
struct Sliding {
  const engine::Node* part = nullptr;
  const game::Shuttle* shuttle = nullptr;
  float speed = 0.0f;
};

Sliding SlidingPartOf(const game::QB_TrapBase& trap) {
  if (const auto* saw = dynamic_cast<const game::QB_SawTrap*>(&trap); saw != nullptr && saw->isActive) {
    return {saw->sawBlade, &saw->shuttle, saw->moveSpeed};
  }
  if (const auto* bomb = dynamic_cast<const game::QB_TrapBomb*>(&trap);
      bomb != nullptr && bomb->isActive && bomb->type == game::BombType::Moving) {
    return {bomb->bomb, &bomb->shuttle, bomb->moveSpeed};
  }
  if (const auto* drop = dynamic_cast<const game::QB_TrapPlatform*>(&trap);
      drop != nullptr && drop->isActive && drop->type == game::PlatformType::Moving) {
    return {drop->platform, &drop->shuttle, drop->moveSpeed};
  }
  return {};
}

bool IsUnder(const engine::Node* node, const engine::Node* root) {
  for (; node != nullptr; node = node->GetParent()) {
    if (node == root) return true;
  }
  return false;
}

// The lane x a shuttling part sweeps between `from` and `to` seconds from
// now, by the shuttle's own rule (it turns round within 0.2 units of the
// anchor it heads for).
std::pair<float, float> SweptLane(float x, float left, float right, bool toLeft, float speed, float from, float to) {
  constexpr float kDt = 1.0f / 30.0f;
  float low = x;
  float high = x;
  bool seen = from <= 0.0f;
  for (float t = 0.0f; t < to; t += kDt) {
    const float end = toLeft ? left : right;
    if (std::abs(end - x) <= 0.2f) toLeft = !toLeft;
    const float target = toLeft ? left : right;
    const float move = std::min(std::abs(target - x), speed * kDt);
    x += target > x ? move : -move;
    if (t + kDt < from) continue;
    if (!seen) {
      low = high = x;
      seen = true;
    }
    low = std::min(low, x);
    high = std::max(high, x);
  }
  return {low, high};
}

}  // namespace

void AutoplayBot::Update() {
  engine::World& world = GetWorld();
  game::QB_Manager* manager = game::QB_Manager::Instance(world);
  if (manager == nullptr) return;
  // A tap put down last frame is lifted first: the button acts on the release.
  if (press == Press::Down) {
    LiftPress();
    return;
  }
  const std::string& state = manager->CurrentState();
  if (state == game::QB_GameConstants::PLAYING) {
    OnRun(*manager);
    return;
  }
  ReleaseDrag();
  // What the player made of the last level's gates and traps is forgotten.
  gateReads.clear();
  noticeSeconds.clear();
  if (adOnScreen && adOnScreen()) return;
  // A popup over the menu or the end screen is answered first, as a person would.
  if (OnPopup()) return;
  if (state == game::QB_GameConstants::MAINMENU) {
    OnMenu();
  } else if (state == game::QB_GameConstants::ENDING) {
    OnEndScreen();
  }
}

std::optional<BotSpending> ParseBotSpending(std::string_view text) {
  if (text == "none") return BotSpending::None;
  if (text == "thrifty") return BotSpending::Thrifty;
  return std::nullopt;
}

std::optional<BotSkill> ParseBotSkill(std::string_view text) {
  if (text == "exact") return BotSkill::Exact;
  if (text == "player") return BotSkill::Player;
  return std::nullopt;
}

double AutoplayBot::Now() { return GetWorld().GetTime().realtimeSinceStartup; }

void AutoplayBot::SeedSkill(uint64_t runSeed) {
  // Kept apart from the game's own stream of the same seed.
  skillState = runSeed ^ 0x5EED0B07C0FFEE11ull;
}

float AutoplayBot::Draw() {
  // splitmix64: the same numbers on every machine and library.
  uint64_t z = (skillState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

AutoplayBot::GateRead& AutoplayBot::ReadOf(const game::QB_GateController& gate, int betterCrowd, int worseCrowd) {
  if (const auto found = gateReads.find(&gate); found != gateReads.end()) return found->second;
  const BotSkillModel& model = skillModel;
  GateRead read;
  read.readAhead = model.readNear + Draw() * (model.readFar - model.readNear);
  // Halves that end near the same crowd are the ones a person mixes up.
  const float closeness =
      betterCrowd <= 0 ? 1.0f : std::clamp(static_cast<float>(std::max(worseCrowd, 0)) / static_cast<float>(betterCrowd), 0.0f, 1.0f);
  read.mixUp = betterCrowd != worseCrowd && Draw() < model.mixUpAtEven * closeness;
  // Box-Muller from two draws.
  const float u = std::max(Draw(), 1e-6f);
  const float v = Draw();
  read.aimError = model.aimSpread * std::sqrt(-2.0f * std::log(u)) * std::cos(6.2831853f * v);
  return gateReads.emplace(&gate, read).first->second;
}

float AutoplayBot::NoticeOf(const void* trap) {
  if (const auto found = noticeSeconds.find(trap); found != noticeSeconds.end()) return found->second;
  const BotSkillModel& model = skillModel;
  const bool late = Draw() < model.lateChance;
  const float early = model.noticeSoonest + Draw() * (model.noticeLatest - model.noticeSoonest);
  return noticeSeconds.emplace(trap, late ? model.lateSeconds : early).first->second;
}

void AutoplayBot::OnMenu() {
  engine::World& world = GetWorld();
  QB_GUIManager* gui = QB_GUIManager::Instance(world);
  if (!ShownAndActive(gui, GUI_UIMainMenuHandler)) return;
  auto* menu = gui->GetGUI<game::UIMainMenu>(GUI_UIMainMenuHandler);
  if (menu == nullptr) return;
  if (spending == BotSpending::Thrifty &&
      BuyCheapest({menu->unitUpgradeItem, menu->coinUpgradeItem}, menu->timeStartShowMainMenu, menuBoughtOn)) {
    return;
  }
  PressButton(menu->tapToPlay);
}

bool AutoplayBot::BuyCheapest(std::initializer_list<game::UIUpgradeItem*> items, float visit, float& boughtOnVisit) {
  if (boughtOnVisit == visit) return false;
  // What the cards show: the cheapest one that coins pay for (the first on a tie).
  game::UIUpgradeItem* cheapest = nullptr;
  for (game::UIUpgradeItem* item : items) {
    // A maxed card keeps its last offer's buy type, but its buttons are off.
    if (item == nullptr || !item->GetNode().IsActiveInHierarchy() || item->buyType != game::BuyType::Coin ||
        item->upgradeBtns.empty() || item->upgradeBtns.front() == nullptr || !item->upgradeBtns.front()->interactable) {
      continue;
    }
    if (cheapest == nullptr || item->coinToUpgrade < cheapest->coinToUpgrade) cheapest = item;
  }
  if (cheapest == nullptr) {
    boughtOnVisit = visit;  // nothing it can pay for this visit
    return false;
  }
  if (PressButton(cheapest->upgradeBtns.front())) boughtOnVisit = visit;  // the release buys it
  return true;
}

float AutoplayBot::GunStrength(const std::string& gunId) {
  auto* tables = DUroreduvi::Config::ConfigManagerBase::Instance(GetWorld());
  const auto* guns = tables != nullptr ? tables->GetConfig<game::VanguardParamsGunsCollection>() : nullptr;
  const game::VanguardParamsGunsData* gun = guns != nullptr ? guns->GetGunByID(gunId) : nullptr;
  if (gun == nullptr || gun->RateOfFire <= 0.0f) return 0.0f;
  float addDamage = 0.0f;
  const game::GSystem* system = game::GSystem::Instance(GetWorld());
  const auto* damage = tables->GetConfig<game::UpgradeDamageCollection>();
  if (system != nullptr && system->userData != nullptr && damage != nullptr) {
    if (const auto row = damage->GetAddDamageDataByLevel(system->userData->LevelAddDamage)) {
      addDamage = static_cast<float>(row->AddDamage);
    }
  }
  return (gun->Damage + addDamage) * static_cast<float>(gun->Bullet) / gun->RateOfFire;
}

void AutoplayBot::OnEndScreen() {
  engine::World& world = GetWorld();
  QB_GUIManager* gui = QB_GUIManager::Instance(world);
  if (!ShownAndActive(gui, GUI_UIEndGameHandler)) return;
  auto* screen = gui->GetGUI<game::UIEndGame>(GUI_UIEndGameHandler);
  if (screen == nullptr) return;
  if (screen->resultPanel != nullptr && screen->resultPanel->IsActiveInHierarchy()) {
    PressButton(screen->continueButton);
    return;
  }
  if (screen->claimRewardPanel == nullptr || !screen->claimRewardPanel->IsActiveInHierarchy()) return;
  if (spending == BotSpending::None) {
    PressButton(screen->BtnOnClaimRewards);
    return;
  }
  if (claimVisit != screen->timeStartShowUIEndGame) {
    claimVisit = screen->timeStartShowUIEndGame;
    claimVisitStarted = Now();
    winsClaimed += 1;
    adClaimStarted = -1.0;
  }
  // A weapon bar that just filled brings its offer a moment later: a player
  // waits for it before leaving the screen.
  const bool barFull = screen->progressionBoard != nullptr && screen->progressionBoard->IsActiveInHierarchy() &&
                       screen->progressionPercentText != nullptr && screen->progressionPercentText->text == "100%";
  if (barFull && offerSeenOn != claimVisit && Now() - claimVisitStarted < kOfferWait) return;
  if (BuyCheapest({screen->dmgUpgradeItem, screen->speedUpgradeItem}, screen->timeStartShowUIEndGame, endBoughtOn)) {
    return;
  }
  if (screen->IsRewardClaimed()) return;  // the coins are flying in
  if (adClaimStarted >= 0.0) {
    // The video plays; its reward stops the roulette. One that never pays
    // (no fill, closed early) leaves the normal claim.
    if (Now() - adClaimStarted >= videoPatience) PressButton(screen->BtnOnClaimRewards);
    return;
  }
  const bool videoWin = adClaimEvery > 0 && winsClaimed % adClaimEvery == 0;
  if (videoWin && screen->adsButton != nullptr && screen->adsButton->interactable) {
    if (PressButton(screen->adsButton)) adClaimStarted = Now();
    return;
  }
  PressButton(screen->BtnOnClaimRewards);
}

bool AutoplayBot::OnPopup() {
  QB_GUIManager* gui = QB_GUIManager::Instance(GetWorld());
  if (gui == nullptr) return false;
  // The notice: OK.
  if (ShownAndActive(gui, DUroreduvi::GUI::GUI_UIDialogHandler)) {
    if (auto* dialog = gui->GetGUI<game::UIDialog>(DUroreduvi::GUI::GUI_UIDialogHandler)) PressButton(dialog->okBtn);
    return true;
  }
  // A filled weapon bar: a thrifty player watches the video when the weapon
  // outshoots the one carried; otherwise (and when the video never pays)
  // declines once the button has grown in.
  if (ShownAndActive(gui, DUroreduvi::GUI::GUI_UIProgressionCompleteHandler)) {
    auto* offer = gui->GetGUI<game::UIProgressionComplete>(DUroreduvi::GUI::GUI_UIProgressionCompleteHandler);
    offerSeenOn = claimVisit;
    if (offer == nullptr) return true;
    if (spending == BotSpending::Thrifty && offer->gunConfig != nullptr) {
      if (offerWatched == offer->gunConfig) {
        if (Now() - offerWatchStarted < videoPatience) return true;  // the video plays
        PressButton(offer->noThanksBtn);
        return true;
      }
      const game::GSystem* system = game::GSystem::Instance(GetWorld());
      const std::string carried = system != nullptr && system->userData != nullptr ? system->userData->currentGunID : "";
      if (GunStrength(offer->gunConfig->ID) > GunStrength(carried)) {
        if (PressButton(offer->adsBtn)) {
          offerWatched = offer->gunConfig;
          offerWatchStarted = Now();
        }
        return true;
      }
    }
    PressButton(offer->noThanksBtn);
    return true;
  }
  if (ShownAndActive(gui, DUroreduvi::GUI::GUI_UIRatingHandler)) {
    if (auto* rating = gui->GetGUI<game::UIRating>(DUroreduvi::GUI::GUI_UIRatingHandler)) PressButton(rating->closeButton);
    return true;
  }
  if (ShownAndActive(gui, DUroreduvi::GUI::GUI_UIBonusLevelHandler)) {
    if (auto* offer = gui->GetGUI<game::UIBonusLevel>(DUroreduvi::GUI::GUI_UIBonusLevelHandler)) PressButton(offer->skipButton);
    return true;
  }
  return false;
}

bool AutoplayBot::PressButton(const engine::Button* button) {
  engine::World& world = GetWorld();
  const double now = world.GetTime().realtimeSinceStartup;
  if (press == Press::Down) return false;
  if (button == nullptr || !button->interactable || !button->GetNode().IsActiveInHierarchy()) return false;
  if (waitUntil < 0.0) waitUntil = now + readSeconds;
  if (now < waitUntil) return false;
  const std::optional<glm::vec2> free = FreePointOn(*button);
  if (!free) return false;
  pressAt = *free;
  world.GetInput().InjectPointerDown(pressAt);
  press = Press::Down;
  waitUntil = -1.0;
  return true;
}

void AutoplayBot::LiftPress() {
  GetWorld().GetInput().InjectPointerUp(pressAt);
  press = Press::None;
  waitUntil = Now() + readSeconds;
}

std::optional<glm::vec2> AutoplayBot::FreePointOn(const engine::Button& button) {
  const auto* rect = button.GetNode().GetComponent<engine::RectTransform>();
  if (rect == nullptr) return std::nullopt;
  const auto corners = rect->GetScreenCorners();
  const glm::vec2 low = glm::min(corners[0], corners[2]);
  const glm::vec2 high = glm::max(corners[0], corners[2]);
  if (high.x - low.x < 1.0f || high.y - low.y < 1.0f) return std::nullopt;  // shrunk away
  // The centre first, then a grid over the button: a person taps where the
  // button shows, not where another widget covers it.
  engine::UiSystem& ui = engine::UiSystem::Of(GetWorld());
  const auto reaches = [&](glm::vec2 pixel) {
    const engine::UiHit hit = ui.Raycast(pixel);
    for (const engine::Node* node = hit ? &hit.graphic->GetNode() : nullptr; node != nullptr; node = node->GetParent()) {
      if (node == &button.GetNode()) return true;
    }
    return false;
  };
  const glm::vec2 centre = 0.5f * (low + high);
  if (reaches(centre)) return centre;
  constexpr int kColumns = 5;
  constexpr int kRows = 9;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const glm::vec2 at = glm::mix(low, high, glm::vec2((static_cast<float>(column) + 0.5f) / kColumns,
                                                         (static_cast<float>(row) + 0.5f) / kRows));
      if (reaches(at)) return at;
    }
  }
  return std::nullopt;
}

void AutoplayBot::ReleaseDrag() {
  if (!dragging) return;
  GetWorld().GetInput().InjectPointerUp(pointer);
  dragging = false;
}

void AutoplayBot::OnRun(game::QB_Manager& manager) {
  game::QB_GroupMovingController* mover = manager.GroupMovingController();
  if (mover == nullptr || mover->CenterOfFormation() == nullptr) return;
  engine::Input& input = GetWorld().GetInput();
  const float width = static_cast<float>(std::max(1, input.ScreenWidth()));
  const float height = static_cast<float>(std::max(1, input.ScreenHeight()));
  if (!dragging) {
    // Put the thumb down low in the middle of the screen, away from the HUD.
    pointer = {0.5f * width, 0.8f * height};
    input.InjectPointerDown(pointer);
    dragging = true;
    return;
  }
  const float currentX = mover->CenterOfFormation()->GetLocalPosition().x;
  const float targetX = std::clamp(ChooseTargetX(manager, currentX), mover->limitLeft, mover->limitRight);
  // Anchor x falls by scaleXFactor x (dx / width), so the drag that closes
  // the gap is -(target - current) x width / scaleXFactor.
  const float factor = mover->scaleXFactor != 0.0f ? mover->scaleXFactor : 8.0f;
  float dx = -(targetX - currentX) * width / factor;
  dx = std::clamp(dx, -kMaxDragPixels, kMaxDragPixels);
  if (std::abs(dx) < 0.5f) return;
  // Keep the thumb on the screen: lift and put it down again at the centre.
  if (pointer.x + dx < 0.0f || pointer.x + dx > width) {
    input.InjectPointerUp(pointer);
    dragging = false;
    return;
  }
  pointer.x += dx;
  input.InjectPointerMove(pointer);
}

float AutoplayBot::ChooseTargetX(game::QB_Manager& manager, float currentX) {
  const game::QB_LevelController* map = manager.CurrentMap();
  const game::QB_GroupMovingController& mover = *manager.GroupMovingController();
  const engine::Node& runner = mover.GetNode();
  // Distances ahead are measured in the runner's frame; sideways targets in
  // the frame the anchor's x lives in (the mover may turn that frame round).
  const engine::Node* anchor = mover.CenterOfFormation();
  const engine::Node& lane = anchor->GetParent() != nullptr ? *anchor->GetParent() : runner;
  if (map == nullptr) return currentX;
  const int crowd = manager.CountCurrentChars();
  const int ownColor = manager.CurrentTeamColor().ID;
  // A bonus level runs backwards (the runner faces its start): ahead is its -z.
  const float forward = mover.isLevelBonus ? -1.0f : 1.0f;
  const auto aheadOf = [&](const engine::Vector3& world) { return forward * runner.InverseTransformPoint(world).z; };
  const auto laneX = [&](const engine::Vector3& world) { return lane.InverseTransformPoint(world).x; };

  // Where the crowd would go with nothing in its way: the next live gate's
  // better half (the nearer one on a tie), else the nearest gun ahead, else
  // the nearest barrel ahead (each pays coins), else behind the boss so every
  // soldier's shots reach it, else down the middle.
  float preferred = 0.0f;
  const game::QB_GateController* bestGate = nullptr;
  float bestAhead = kLookAhead;
  for (const game::QB_GateController* gate : map->allGates) {
    if (gate == nullptr || !gate->isActive || !gate->GetNode().IsActiveInHierarchy()) continue;
    const float ahead = aheadOf(gate->GetNode().GetPosition());
    if (ahead < -0.5f || ahead > bestAhead) continue;
    bestAhead = ahead;
    bestGate = gate;
  }
  // The better half's span across the road, kept off its divider.
  float halfLow = mover.limitLeft;
  float halfHigh = mover.limitRight;
  const GateRead* read = nullptr;
  int afterLeft = 0;
  int afterRight = 0;
  if (bestGate != nullptr && bestGate->colLeft != nullptr && bestGate->colRight != nullptr) {
    afterLeft = CrowdAfter(crowd, bestGate->leftColor.ID == ownColor, bestGate->typeLeft, bestGate->numberLeft);
    afterRight = CrowdAfter(crowd, bestGate->rightColor.ID == ownColor, bestGate->typeRight, bestGate->numberRight);
    if (skill == BotSkill::Player) {
      read = &ReadOf(*bestGate, std::max(afterLeft, afterRight), std::min(afterLeft, afterRight));
      // Not read yet: the player goes on as if no gate were there.
      if (bestAhead > read->readAhead) bestGate = nullptr;
    }
  }
  if (bestGate != nullptr && bestGate->colLeft != nullptr && bestGate->colRight != nullptr) {
    const float leftX = laneX(bestGate->colLeft->GetPosition());
    const float rightX = laneX(bestGate->colRight->GetPosition());
    if (afterLeft != afterRight) {
      const bool leftBetter = (afterLeft > afterRight) != (read != nullptr && read->mixUp);
      preferred = leftBetter ? leftX : rightX;
    } else {
      preferred = std::abs(leftX - currentX) <= std::abs(rightX - currentX) ? leftX : rightX;
    }
    if (read != nullptr) preferred += read->aimError;
    const float midX = bestGate->colMid != nullptr ? laneX(bestGate->colMid->GetPosition()) : 0.5f * (leftX + rightX);
    constexpr float kDividerMargin = 0.8f;
    if (preferred < midX) {
      halfLow = std::min(preferred, midX - kDividerMargin);
      halfHigh = midX - kDividerMargin;
    } else {
      halfLow = midX + kDividerMargin;
      halfHigh = std::max(preferred, midX + kDividerMargin);
    }
  } else {
    bestGate = nullptr;
    float nearest = kLookAhead;
    bool found = false;
    // A thrifty player leaves a gun that shoots no better than the one carried.
    const float carried = spending == BotSpending::Thrifty ? GunStrength(manager.currentGunID) : -1.0f;
    for (const game::QB_GunItem* gun : map->allGuns) {
      if (gun == nullptr || !gun->GetNode().IsActiveInHierarchy()) continue;
      if (GunStrength(gun->UID()) <= carried) continue;
      const float ahead = aheadOf(gun->GetNode().GetPosition());
      if (ahead < 0.0f || ahead > nearest) continue;
      nearest = ahead;
      preferred = laneX(gun->GetNode().GetPosition());
      found = true;
    }
    for (const game::QB_CharacterController* enemy : manager.listEnemy) {
      if (found) break;
      const bool barrel = dynamic_cast<const game::QB_BarrelTrap*>(enemy) != nullptr;
      const bool boss = !barrel && dynamic_cast<const game::QB_EnemyBossSoloController*>(enemy) != nullptr;
      if ((!barrel && !boss) || enemy->IsDead()) continue;
      const float ahead = aheadOf(enemy->GetNode().GetPosition());
      // The boss is followed however far it stands; barrels only near.
      if (ahead < 0.0f || (barrel && ahead > nearest)) continue;
      if (barrel) nearest = ahead;
      preferred = laneX(enemy->GetNode().GetPosition());
      if (boss) break;
    }
  }

  // The crowd's shape: its soldiers' spread across the road about its
  // middle, and its front and back along it.
  const std::vector<game::QB_CharacterController*>& soldiers = manager.Soldiers();
  if (soldiers.empty()) return preferred;
  float middle = 0.0f;
  for (const game::QB_CharacterController* soldier : soldiers) middle += laneX(soldier->GetNode().GetPosition());
  middle /= static_cast<float>(soldiers.size());
  float spreadLow = 0.0f;
  float spreadHigh = 0.0f;
  float front = -1e9f;
  float back = 1e9f;
  for (const game::QB_CharacterController* soldier : soldiers) {
    const engine::Vector3 at = soldier->GetNode().GetPosition();
    spreadLow = std::min(spreadLow, laneX(at) - middle);
    spreadHigh = std::max(spreadHigh, laneX(at) - middle);
    front = std::max(front, aheadOf(at));
    back = std::min(back, aheadOf(at));
  }
  const float speed = std::max(1.0f, mover.moveSpeed);

  // The hazards the crowd meets in the next kHazardSeconds: the contact
  // volumes of the traps that keep a lane free, each with the lane span it
  // covers while the crowd passes it (a sliding part's sweep over that time).
  // The swinging and spinning axes sweep the whole road and are not dodged;
  // push traps and bridges do soldiers no harm through their volumes.
  struct Hazard {
    float low, high, enters, leaves;
  };
  std::vector<Hazard> hazards;
  const float roadSpan = mover.limitRight - mover.limitLeft;
  // A player sees a hazard only from the moment it catches the eye.
  const auto noticed = [this](const game::QB_TrapBase* trap, float enters) {
    return skill != BotSkill::Player || enters <= NoticeOf(trap);
  };
  for (const game::QB_TrapBase* trap : map->allObstacles) {
    if (trap == nullptr || !trap->GetNode().IsActiveInHierarchy()) continue;
    if (dynamic_cast<const game::QB_AxeTrap*>(trap) != nullptr || dynamic_cast<const game::QB_Axe360Trap*>(trap) != nullptr ||
        dynamic_cast<const game::QB_GreatAxeTrap*>(trap) != nullptr ||
        dynamic_cast<const game::QB_TrapEnemyPlatformPush*>(trap) != nullptr ||
        dynamic_cast<const game::QB_TrapEnemyBulletPush*>(trap) != nullptr) {
      continue;
    }
    // The ball waits ahead and rolls down its lane at the crowd once
    // released, hitting everyone within its contact radius on every frame.
    if (const auto* ball = dynamic_cast<const game::QB_BallTrap*>(trap)) {
      if (ball->Ball == nullptr) continue;
      const engine::Vector3 at = ball->Ball->GetPosition();
      const float x = laneX(at);
      const float ahead = aheadOf(at);
      const float reach = ball->contactRadius;
      Hazard hazard{x - reach, x + reach, 0.0f, (ahead + reach - back) / (speed + ball->moveSpeed)};
      if (!ball->isActive) {
        const float zone = ball->Trigger != nullptr ? aheadOf(ball->Trigger->GetPosition()) : ahead;
        hazard.enters = (zone - front) / speed;
        hazard.leaves = (ahead + reach - back) / speed;
      }
      if (hazard.leaves >= 0.0f && hazard.enters <= kHazardSeconds && noticed(trap, hazard.enters)) {
        hazards.push_back(hazard);
      }
      continue;
    }
    const Sliding sliding = SlidingPartOf(*trap);
    for (const game::QB_TrapContact* contact : trap->GetNode().GetComponentsInChildren<game::QB_TrapContact>()) {
      if (contact->trap != trap) continue;
      const engine::Collider* collider = contact->GetNode().GetComponent<engine::Collider>();
      if (collider == nullptr || !collider->IsEnabled()) continue;
      const engine::Aabb bounds = collider->GetBounds();
      if (bounds.min == bounds.max) continue;  // not in the physics world
      Hazard hazard{1e9f, -1e9f, 1e9f, -1e9f};
      for (int corner = 0; corner < 8; ++corner) {
        const engine::Vector3 at{(corner & 1) ? bounds.max.x : bounds.min.x, (corner & 2) ? bounds.max.y : bounds.min.y,
                                 (corner & 4) ? bounds.max.z : bounds.min.z};
        hazard.low = std::min(hazard.low, laneX(at));
        hazard.high = std::max(hazard.high, laneX(at));
        hazard.enters = std::min(hazard.enters, aheadOf(at));
        hazard.leaves = std::max(hazard.leaves, aheadOf(at));
      }
      // A volume across the whole road (a start zone, a bridge's trigger) leaves no lane to keep.
      if (hazard.high - hazard.low >= roadSpan) continue;
      hazard.enters = (hazard.enters - front) / speed;
      hazard.leaves = (hazard.leaves - back) / speed;
      if (hazard.leaves < 0.0f || hazard.enters > kHazardSeconds || !noticed(trap, hazard.enters)) continue;
      if (sliding.part != nullptr && sliding.shuttle->limitLeft != nullptr && sliding.shuttle->limitRight != nullptr &&
          IsUnder(&contact->GetNode(), sliding.part)) {
        const float now = laneX(sliding.part->GetPosition());
        const auto [low, high] = SweptLane(now, laneX(sliding.shuttle->limitLeft->GetPosition()),
                                           laneX(sliding.shuttle->limitRight->GetPosition()),
                                           sliding.shuttle->dirStatus == game::Direction::ToLeft, sliding.speed,
                                           std::max(0.0f, hazard.enters), hazard.leaves);
        hazard.low += low - now;
        hazard.high += high - now;
      }
      hazards.push_back(hazard);
    }
  }
  if (hazards.empty()) return preferred;

  // A hazard the crowd is past well before the gate may be dodged anywhere on
  // the road; one near the gate or beyond it only inside the better half.
  const float atGate = bestGate != nullptr ? (bestAhead - front) / speed : 1e9f;
  bool dodgeBeforeGate = false;
  for (const Hazard& hazard : hazards) {
    if (bestGate != nullptr && hazard.leaves < atGate - kShiftSeconds) dodgeBeforeGate = true;
  }
  const auto cost = [&](float x) {
    float lost = 0.0f;
    for (const Hazard& hazard : hazards) {
      if (dodgeBeforeGate && hazard.leaves >= atGate - kShiftSeconds) continue;
      const float low = std::max(x + spreadLow - kHazardPad, hazard.low);
      const float high = std::min(x + spreadHigh + kHazardPad, hazard.high);
      lost += std::max(0.0f, high - low);
    }
    const float outside = std::max({0.0f, halfLow - x, x - halfHigh});
    const float gatePenalty = outside <= 0.0f ? 0.0f : (dodgeBeforeGate ? 0.3f * outside : 1000.0f);
    return 10.0f * lost + gatePenalty + 0.02f * std::abs(x - preferred);
  };
  float best = std::clamp(preferred, mover.limitLeft, mover.limitRight);
  float bestCost = cost(best);
  for (float x = mover.limitLeft; x <= mover.limitRight + 0.5f * kStep; x += kStep) {
    const float value = cost(x);
    if (value < bestCost - 1e-4f) {
      bestCost = value;
      best = x;
    }
  }
  return best;
}

}  // namespace app
