/*
 * Turns game moments into analytics events and hands them to the analytics hub. A Track method
 * supplies an event name and its extra parameters; Send puts those after a fresh set of defaults
 * gathered from the hub, the player record, the engine time and the local clock, then logs the
 * result to the FIREBASE module. TrackGameCampaignResult fills its set by hand instead, because it
 * logs from the same set more than once. Trouble while gathering defaults is logged and the event
 * goes out with what was collected so far, but without a hub the event is dropped.
 */
#include "game/services/tracking/ProductTracking.h"

#include "engine/core/World.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"

#include <ctime>
#include <stdexcept>

namespace game {

using K = ProductGameTrackingConst;
using Corvane::Utils::ANALYTIC_MODULE;
using Corvane::Utils::AnalyticService;

// Just the reference is stored. Both optional sources start empty, which makes DefaultParameters
// use GSystem and the system clock until a setter is called.
ProductTracking::ProductTracking(engine::World& owner) : world(owner) {}

// std::to_string adds no leading zeros, so 7 and 30 give 7:30 while midnight gives 0:0. The
// numbers are written as they come, whichever clock supplied them.
std::string ProductTracking::LocalTimeText(int hour, int minute) {
  return std::to_string(hour) + ":" + std::to_string(minute);
}

// Fills the set step by step inside one try block, so a failure keeps whatever was set before it.
// A missing player record leaves connection and location; an unreadable clock leaves everything
// except local_time. The order of the Set calls therefore decides what survives, and moving the
// record check up would lose more.
ProductTracking::Params ProductTracking::DefaultParameters() const {
  Params parameters;
  try {
    auto* hub = AnalyticService::Instance(world);
    // Without a hub the two globals come from a default-constructed struct, so the set can be
    // built before the service exists. Send makes its own check before logging.
    const auto globals = hub != nullptr ? hub->Globals() : Corvane::Utils::GameTrackingGlobalVariables{};
    parameters.Set("connection", globals.connection);
    parameters.Set("location", globals.location);
    const UserData* record = nullptr;
    // A source that has been set takes over entirely: if it returns null, GSystem is not asked and
    // the check below throws. If no source is set and GSystem is absent, record stays null too.
    if (userData) {
      record = userData();
    } else if (auto* system = GSystem::Instance(world)) {
      record = system->userData.get();
    }
    // The throw is a jump to the handler at the end of this method, and callers do not see it. It
    // has to come before the first use of record, which the next lines dereference.
    if (record == nullptr) throw std::runtime_error("the player record is not loaded");
    // Session, level and coin are read from the record at the moment of the call, so a caller that
    // changes the record first reports the new values. With 120 coins and a purchase of 50, coin
    // is 120 if the event is tracked before the deduction and 70 if it is tracked after.
    parameters.Set(K::Key::session, record->sessionData.AppOpenInDayCount);
    parameters.Set(K::Key::session_time, static_cast<float>(world.GetTime().realtimeSinceStartup));
    parameters.Set(K::Key::level, record->RealLevelMap);
    parameters.Set(K::Key::coin, record->Coins);
    std::pair<int, int> clock;
    if (localClock) {
      clock = localClock();
    } else {
      const std::time_t now = std::time(nullptr);
      std::tm parts{};
      // localtime_r fills the caller's own buffer, unlike localtime, which uses a shared static
      // one. It returns null on failure, and the throw then costs the event its local_time alone.
      if (localtime_r(&now, &parts) == nullptr) throw std::runtime_error("the local clock cannot be read");
      // tm_hour runs from 0 to 23 and tm_min from 0 to 59, so four minutes past nine in the
      // evening becomes the pair 21 and 4, sent as 21:4.
      clock = {parts.tm_hour, parts.tm_min};
    }
    parameters.Set(K::Key::local_time, LocalTimeText(clock.first, clock.second));
  } catch (const std::exception& error) {
    // Exceptions derived from std::exception end here, including those thrown by an injected
    // record source or clock. The method then returns the shorter set as usual.
    world.GetLog().Info("Product tracking exception {}", error.what());
  }
  return parameters;
}

// Both Send overloads end here. With no hub the method returns without a log line. parameters is
// the caller's own object, not a copy, so the caller can go on adding to it between two sends.
void ProductTracking::Send(const std::string& name, Params& parameters, bool twice) {
  auto* hub = AnalyticService::Instance(world);
  if (hub == nullptr) return;
  hub->LogEvent(name, parameters, ANALYTIC_MODULE::FIREBASE);
  // The second event carries the same parameters under a longer name: with a connection of wifi,
  // game_start also goes out as game_start_wifi. The suffix is read from the hub at this point,
  // separately from the connection parameter gathered earlier.
  if (twice) hub->LogEvent(name + "_" + hub->Globals().connection, parameters, ANALYTIC_MODULE::FIREBASE);
}

// Calls with a braced list land here, even with an empty {}, because a non-const Params reference
// cannot bind to braces. The defaults are gathered before the hub is checked, so a missing player
// record is logged even when no event can be sent.
void ProductTracking::Send(const std::string& name, const Extra& extra, bool twice) {
  Params parameters = DefaultParameters();
  // Extras follow the defaults, and none of the keys the Track methods pass repeats a default one.
  // A new extra should keep to that, since a key such as level or coin is already set by now.
  for (const auto& [key, value] : extra) parameters.Set(key, value);
  Send(name, parameters, twice);
}

namespace {

using Extra = std::vector<std::pair<const char*, std::string>>;

// The parameter lists several events share, in their sending order.
Extra WithTimeToClick(Extra extra, const std::string& timeToClick) {
  // extra is this function's own copy, so a helper's list can be passed straight in, extended and
  // returned. time_to_click ends up last; an event that needs it elsewhere, such as
  // upgrade_popup_claim_success, writes out its own list.
  extra.emplace_back(K::Key::time_to_click, timeToClick);
  return extra;
}

Extra RouletteParameters(const std::string& coinEarned, const std::string& playTime) {
  return {{K::Key::coin_earned, coinEarned}, {K::Key::play_time, playTime}};
}

Extra MatchParameters(const std::string& score, const std::string& rank) {
  // The arguments arrive as score, rank, but the list starts with rank. Both are strings, so a
  // swapped pair would compile and put each value under the other's key. difficulty is the fixed
  // text "empty" for the events that use this list.
  return {{K::Key::rank, rank}, {K::Key::score, score}, {K::Key::difficulty, "empty"}};
}

Extra ReviveParameters(const std::string& boosterUsed, const std::string& rank, const std::string& score,
                       const std::string& playTime) {
  // Shared by the four revive events: revive_show sends it as it is, and click, success and cancel
  // add time_to_click at the end.
  return {{K::Key::booster_used, boosterUsed}, {K::Key::rank, rank}, {K::Key::score, score}, {K::Key::play_time, playTime}};
}

Extra UpgradeParameters(const std::string& upgradeType, const std::string& upgradeLevel) {
  // Fits the popup's claim and cancel events. The show and claim success events also carry
  // buy_type and placement, so they list their parameters themselves.
  return {{K::Key::upgrade_type, upgradeType}, {K::Key::upgrade_level, upgradeLevel}};
}

Extra SkinParameters(const std::string& skinType, const std::string& skinOwned) {
  return {{K::Key::skin_type, skinType}, {K::Key::skin_owned, skinOwned}};
}

// The outer braces make the list and the inner ones its single key and value pair.
Extra SupplyParameters(const std::string& type) { return {{K::Key::supply_type, type}}; }

}  // namespace

// An empty extra list means that the event consists of the default parameters alone.
void ProductTracking::TrackAppNewSession() { Send("app_new_session", {}, false); }
void ProductTracking::TrackGameStart(const std::string& /*boosterUsed*/) { Send("game_start", {}, true); }

void ProductTracking::TrackGameResult(const std::string& coinEarned, const std::string& playTime, bool win) {
  // The outcome goes out as the text True or False, with a capital letter, so a filter on this
  // parameter has to match that spelling.
  Send("game_result", {{K::Key::win, win ? "True" : "False"}, {K::Key::coin_earned, coinEarned}, {K::Key::play_time, playTime}},
       true);
}

void ProductTracking::TrackGameFail(const std::string& /*level*/, const std::string& playTime) {
  // The level reported is the default one from the player record; play_time is the one value added
  // here.
  Send("game_fail", {{K::Key::play_time, playTime}}, true);
}

void ProductTracking::TrackRouletteShow(const std::string& coinEarned, const std::string& playTime) {
  Send("roulette_show", RouletteParameters(coinEarned, playTime), false);
}

void ProductTracking::TrackRouletteClaim(const std::string& coinEarned, const std::string& playTime,
                                         const std::string& timeToClick) {
  Send("roulette_claim", WithTimeToClick(RouletteParameters(coinEarned, playTime), timeToClick), false);
}

void ProductTracking::TrackRouletteClaimSuccess(const std::string& coinEarned, const std::string& playTime,
                                                const std::string& timeToClick) {
  Send("roulette_claim_success", WithTimeToClick(RouletteParameters(coinEarned, playTime), timeToClick), false);
}

void ProductTracking::TrackCoinEarn(const std::string& placement) {
  // The event has the same name as the coin_earned parameter but does not carry it. It adds
  // placement, and the player's total shows in the default coin value.
  Send("coin_earned", {{K::Key::placement, placement}}, false);
}

void ProductTracking::TrackCoinSpent(const std::string& item) { Send("coin_spent", {{K::Key::buy_item, item}}, false); }

void ProductTracking::TrackUpgradePopupShow(const std::string& upgradeType, const std::string& upgradeLevel,
                                            const std::string& buyType, const std::string& placement) {
  Send("upgrade_popup_show",
       {{K::Key::buy_type, buyType},
        {K::Key::upgrade_type, upgradeType},
        {K::Key::upgrade_level, upgradeLevel},
        {K::Key::placement, placement}},
       false);
}

void ProductTracking::TrackUpgradeClick(const std::string& upgradeType, const std::string& upgradeLevel,
                                        const std::string& buyType, const std::string& placement,
                                        const std::string& timeToClick) {
  // upgrade_type comes before buy_type here, the reverse of upgrade_popup_show, so the two events
  // cannot share one list without changing the sending order.
  Send("upgrade_click",
       {{K::Key::upgrade_type, upgradeType},
        {K::Key::buy_type, buyType},
        {K::Key::upgrade_level, upgradeLevel},
        {K::Key::placement, placement},
        {K::Key::time_to_click, timeToClick}},
       false);
}

void ProductTracking::TrackUpgradePopupClaimSuccess(const std::string& upgradeType, const std::string& upgradeLevel,
                                                    const std::string& buyType, const std::string& placement,
                                                    const std::string& timeToClick) {
  Send("upgrade_popup_claim_success",
       {{K::Key::buy_type, buyType},
        {K::Key::upgrade_type, upgradeType},
        {K::Key::upgrade_level, upgradeLevel},
        {K::Key::time_to_click, timeToClick},
        {K::Key::placement, placement}},
       false);
}

void ProductTracking::TrackInventoryUpgradeClick(const std::string& item) {
  // The click is sent as plain inventory_upgrade, with no click in the name; just the success
  // event has a suffix.
  Send("inventory_upgrade", {{K::Key::inventory_item, item}}, false);
}

void ProductTracking::TrackInventoryUpgradeSuccess(const std::string& item) {
  Send("inventory_upgrade_success", {{K::Key::inventory_item, item}}, false);
}

void ProductTracking::TrackGameCampaignStart(const std::string& campaignLevel) {
  Send("game_campaign_start", {{K::Key::campaign_level, campaignLevel}}, true);
}

void ProductTracking::TrackGameHalftTime(const std::string& score, const std::string& rank) {
  Send("game_halftime", MatchParameters(score, rank), true);
}

void ProductTracking::TrackGameExtraTime(const std::string& score, const std::string& rank) {
  Send("game_extratime", MatchParameters(score, rank), true);
}

void ProductTracking::TrackGameProgress(const std::string& score, const std::string& rank, const std::string& time) {
  // time becomes part of the event name and is not sent as a parameter: 60 gives game_progress_60.
  // Each distinct value makes a new event name, so callers should keep to a small set of values.
  Send("game_progress_" + time, MatchParameters(score, rank), false);
}

void ProductTracking::TrackGameCampaignResult(const std::string& campaignLevel, bool isWin, const std::string& expEarned,
                                              const std::string& coinEarned, const std::string& playTime) {
  const std::string result = isWin ? "win" : "lose";
  // One set serves all the sends below, so session_time, local_time and coin are the same in each.
  Params parameters = DefaultParameters();
  parameters.Set(K::Key::campaign_level, campaignLevel);
  parameters.Set(K::Key::exp_earned, expEarned);
  parameters.Set(K::Key::coin_earned, coinEarned);
  // Goes out before result and play_time are added, so it lacks both; moving those lines up would
  // change this event. A win logs game_campaign_result_win, then game_campaign_result, then that
  // second name with the connection added.
  Send("game_campaign_result_" + result, parameters, false);
  parameters.Set(K::Key::result, result);
  parameters.Set(K::Key::play_time, playTime);
  Send("game_campaign_result", parameters, true);
}

// The level sent is the one the player record holds at the time of the call, so calling before or
// after the record advances decides whether the old or the new level is reported.
void ProductTracking::TrackLevelUp() { Send("level_up", {}, false); }
void ProductTracking::TrackLevelUpCampaign() { Send("level_up_campaign", {}, false); }

void ProductTracking::TrackBoosterSelect(const std::string& type) {
  Send("booster_select", {{K::Key::booster_type, type}}, false);
}

void ProductTracking::TrackReviveShow(const std::string& boosterUsed, const std::string& rank, const std::string& score,
                                      const std::string& playTime) {
  Send("revive_show", ReviveParameters(boosterUsed, rank, score, playTime), false);
}

void ProductTracking::TrackReviveClick(const std::string& boosterUsed, const std::string& rank, const std::string& score,
                                       const std::string& playTime, const std::string& timeToClick) {
  Send("revive_click", WithTimeToClick(ReviveParameters(boosterUsed, rank, score, playTime), timeToClick), false);
}

void ProductTracking::TrackReviveSuccess(const std::string& boosterUsed, const std::string& rank,
                                         const std::string& score, const std::string& playTime,
                                         const std::string& timeToClick) {
  Send("revive_success", WithTimeToClick(ReviveParameters(boosterUsed, rank, score, playTime), timeToClick), false);
}

void ProductTracking::TrackReviveCancel(const std::string& boosterUsed, const std::string& rank, const std::string& score,
                                        const std::string& playTime, const std::string& timeToClick) {
  Send("revive_cancel", WithTimeToClick(ReviveParameters(boosterUsed, rank, score, playTime), timeToClick), false);
}

void ProductTracking::TrackRouletteCancel(const std::string& boosterUsed, const std::string& boosterEarned,
                                          const std::string& expEarned, const std::string& coinEarned,
                                          const std::string& trophyEarned, const std::string& rank,
                                          const std::string& score, const std::string& playTime,
                                          const std::string& timeToClick) {
  // Written out in full because the roulette helper places coin_earned and play_time side by side,
  // while this event has other values between them.
  Send("roulette_cancel",
       {{K::Key::booster_used, boosterUsed},
        {K::Key::booster_earned, boosterEarned},
        {K::Key::exp_earned, expEarned},
        {K::Key::coin_earned, coinEarned},
        {K::Key::trophy_earned, trophyEarned},
        {K::Key::rank, rank},
        {K::Key::score, score},
        {K::Key::play_time, playTime},
        {K::Key::time_to_click, timeToClick}},
       false);
}

void ProductTracking::TrackUpgradePopupClaim(const std::string& upgradeType, const std::string& upgradeLevel,
                                             const std::string& timeToClick) {
  Send("upgrade_popup_claim", WithTimeToClick(UpgradeParameters(upgradeType, upgradeLevel), timeToClick), false);
}

void ProductTracking::TrackUpgradePopupCancel(const std::string& upgradeType, const std::string& upgradeLevel,
                                              const std::string& timeToClick) {
  Send("upgrade_popup_cancel", WithTimeToClick(UpgradeParameters(upgradeType, upgradeLevel), timeToClick), false);
}

void ProductTracking::TrackSkinPopupShow(const std::string& skinType, const std::string& skinOwned) {
  Send("skin_popup_show", SkinParameters(skinType, skinOwned), false);
}

void ProductTracking::TrackSkinPopupClaim(const std::string& skinType, const std::string& skinOwned,
                                          const std::string& timeToClick) {
  Send("skin_popup_claim", WithTimeToClick(SkinParameters(skinType, skinOwned), timeToClick), false);
}

void ProductTracking::TrackSkinPopupClaimSuccess(const std::string& skinType, const std::string& skinOwned,
                                                 const std::string& timeToClick) {
  Send("skin_popup_claim_success", WithTimeToClick(SkinParameters(skinType, skinOwned), timeToClick), false);
}

void ProductTracking::TrackSkinPopupCancel(const std::string& skinType, const std::string& skinOwned,
                                           const std::string& timeToClick) {
  Send("skin_popup_cancel", WithTimeToClick(SkinParameters(skinType, skinOwned), timeToClick), false);
}

void ProductTracking::TrackDailyMissionClick() { Send("daily_mission_click", {}, false); }

void ProductTracking::TrackDailyMissionClaim(const std::string& type) {
  Send("daily_mission_claim", {{K::Key::daily_mission_type, type}}, false);
}

void ProductTracking::TrackSupplyPopupShow(const std::string& type) {
  Send("supply_popup_show", SupplyParameters(type), false);
}

void ProductTracking::TrackSupplyPopupClaim(const std::string& type, const std::string& timeToClick) {
  Send("supply_popup_claim", WithTimeToClick(SupplyParameters(type), timeToClick), false);
}

void ProductTracking::TrackSupplyPopupClaimSuccess(const std::string& type, const std::string& timeToClick) {
  Send("supply_popup_claim_success", WithTimeToClick(SupplyParameters(type), timeToClick), false);
}

void ProductTracking::TrackSupplyPopupCancel(const std::string& type, const std::string& timeToClick) {
  Send("supply_popup_cancel", WithTimeToClick(SupplyParameters(type), timeToClick), false);
}

void ProductTracking::TrackShopClick() { Send("shop_click", {}, false); }

void ProductTracking::TrackUpgradeSuccess(const std::string& upgradeType, const std::string& resourceType,
                                          const std::string& upgradeLevel) {
  Send("upgrade_success",
       {{K::Key::upgrade_type, upgradeType},
        {K::Key::upgrade_resource_type, resourceType},
        {K::Key::upgrade_level, upgradeLevel}},
       false);
}

void ProductTracking::TrackUpgradeFail(const std::string& error) {
  // The error text is sent as given. Unlike upgrade_success, this event does not say which upgrade
  // or level was involved.
  Send("upgrade_failed", {{K::Key::error, error}}, false);
}

}  // namespace game
