#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {
class Button;
}

namespace game {
class QB_GateController;
class QB_Manager;
class UIUpgradeItem;
}  // namespace game

namespace app {

// How the bot treats its coins and the rewarded videos.
enum class BotSpending {
  // Buys nothing, takes the normal claim and declines every weapon offer.
  None,
  // A thrifty player: on each visit of the menu and of the end screen it
  // buys the cheapest upgrade it can pay for there (crowd size or coin
  // income on the menu, damage or rate of fire on the end screen), takes the
  // roulette's video claim on every third win, and watches the video of a
  // weapon offer when that weapon outshoots the one it carries.
  Thrifty,
};

// "none" or "thrifty"; none for any other text.
std::optional<BotSpending> ParseBotSpending(std::string_view text);

// How well the bot reads the road and steers.
enum class BotSkill {
  // Every gate's numbers read as soon as it is in view, the better half
  // always taken, every hazard dodged from 2.5 s out, the crowd put exactly
  // where it should go.
  Exact,
  // A person's thumb: each gate is read at a distance of its own and its
  // halves are sometimes mixed up (more often the closer they are); the aim
  // in a half is a little off; each hazard is noticed at a moment of its own,
  // now and then almost too late. Every draw comes from the bot's own random
  // stream, seeded from the run seed, so the game's stream is untouched and
  // a seed plays the same run every time.
  Player,
};

// "exact" or "player"; none for any other text.
std::optional<BotSkill> ParseBotSkill(std::string_view text);

// The numbers of the player skill model; the defaults are the shipped
// bot's (docs/content.md explains them).
struct BotSkillModel {
  // A gate's numbers are read once it is this near, world units (drawn evenly).
  float readNear = 10.0f;
  float readFar = 24.0f;
  // Chance of taking the worse half when both halves give the same crowd
  // within a hair; it falls linearly to zero as the worse half's crowd falls
  // to zero against the better one's.
  float mixUpAtEven = 0.35f;
  // The aim inside a gate half is off by a normal error of this spread, world units.
  float aimSpread = 0.35f;
  // A hazard is noticed this many seconds before the crowd meets it (drawn
  // evenly)...
  float noticeSoonest = 0.9f;
  float noticeLatest = 2.5f;
  // ...or, with this chance, only this late.
  float lateChance = 0.12f;
  float lateSeconds = 0.45f;
};

// Plays the game the way a careful person does, through injected pointer events only:
// taps to play on the menu, drags the crowd toward the better half of the next
// gate (and toward gun pick-ups when no gate is near), steering round the
// hazards ahead that leave a lane free, and on the end screen
// presses continue and claim; popups it answers or closes. What it spends is
// its `spending`.
class AutoplayBot : public engine::Component {
 public:
  // Seconds the bot waits before pressing a screen's button, as a person reads it.
  float readSeconds = 0.6f;
  BotSpending spending = BotSpending::Thrifty;
  BotSkill skill = BotSkill::Player;
  BotSkillModel skillModel;
  // The roulette's video claim is taken on every this-many-th win.
  int adClaimEvery = 3;
  // Seconds a video the bot started may take (the stand-in network plays
  // rewarded videos for 20 s) before it gives up waiting.
  float videoPatience = 30.0f;
  // Whether an ad covers the screen (the bot waits it out, as a person
  // does); unset: never.
  std::function<bool()> adOnScreen;

  // Starts the bot's own random stream from the run seed.
  void SeedSkill(uint64_t runSeed);

 protected:
  void Update() override;

 private:
  // Answers a popup on top (notice, weapon offer, rating, bonus offer); true
  // while one is up.
  bool OnPopup();
  void OnMenu();
  void OnRun(game::QB_Manager& manager);
  void OnEndScreen();
  // The lateral target (the runner's local x) the crowd should head for.
  float ChooseTargetX(game::QB_Manager& manager, float currentX);
  // Puts the pointer down on a free point of the button once the read time
  // has passed; the next frame lifts it (the button acts on the release).
  // True when the pointer went down.
  bool PressButton(const engine::Button* button);
  void LiftPress();
  // A point of the button that a tap would reach (not covered by another
  // widget), or none when the button is covered or shrunk to nothing.
  std::optional<glm::vec2> FreePointOn(const engine::Button& button);
  void ReleaseDrag();
  // Buys the cheapest upgrade of `items` that coins pay for, once per visit
  // of the screen (`visit` tells visits apart); true while a press is under way.
  bool BuyCheapest(std::initializer_list<game::UIUpgradeItem*> items, float visit, float& boughtOnVisit);
  // Bullet damage a second of one soldier with this gun and the saved upgrades.
  float GunStrength(const std::string& gunId);
  double Now();
  // The next draw of the bot's own stream, evenly in [0, 1).
  float Draw();
  // What a player made of a gate, drawn the first time it is the next one.
  struct GateRead {
    float readAhead = 0.0f;
    bool mixUp = false;
    float aimError = 0.0f;
  };
  GateRead& ReadOf(const game::QB_GateController& gate, int betterCrowd, int worseCrowd);
  // Seconds before meeting it that the player notices this trap.
  float NoticeOf(const void* trap);

  enum class Press { None, Down };
  Press press = Press::None;
  glm::vec2 pressAt{0.0f};
  bool dragging = false;
  glm::vec2 pointer{0.0f};
  double waitUntil = -1.0;
  // Screen visits (their show times) the bot already bought on.
  float menuBoughtOn = -1.0f;
  float endBoughtOn = -1.0f;
  // The end screen's claim panel: the visit last seen, wins counted, and
  // when the video claim was started on it (negative: not started).
  float claimVisit = -1.0f;
  double claimVisitStarted = 0.0;
  float offerSeenOn = -2.0f;  // the claim visit a weapon offer last came up on
  int winsClaimed = 0;
  double adClaimStarted = -1.0;
  // The weapon offer answered with a video, and when.
  const void* offerWatched = nullptr;
  double offerWatchStarted = -1.0;
  // The player skill's stream and what it drew for the level under way
  // (forgotten when the level ends).
  uint64_t skillState = 0;
  std::unordered_map<const void*, GateRead> gateReads;
  std::unordered_map<const void*, float> noticeSeconds;
};

}  // namespace app
