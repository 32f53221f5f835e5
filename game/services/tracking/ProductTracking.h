/*
 * Gives game code named methods for reporting product events, together with the parameter keys
 * those events use. A tracker is built on a world, may be given its own player record source and
 * clock, and needs no other set-up. A Track call gathers fresh defaults, adds its own values and
 * logs straight away through the private Send pair, so the object keeps no event data between
 * calls. Apart from the win flags, the event values arrive as text that the caller has already
 * formatted.
 */
#pragma once

#include "game/services/analytics/AnalyticService.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
// Forward declarations are enough for World and UserData, which this header uses by reference and
// by pointer; the source file includes the full types.
class World;
}

namespace game {

class UserData;

// Parameter keys of the product events.
struct ProductGameTrackingConst {
  // These strings are the parameter names handed to the analytics service, so changing a value
  // splits the collected data between an old and a new name, while renaming a constant changes
  // nothing outside the code. connection and location are not listed because DefaultParameters
  // spells them out. As static constexpr members the constants are implicitly inline and need no
  // definition in a source file.
  struct Key {
    static constexpr const char* game_time = "game_time";
    // Filled from the record's AppOpenInDayCount, so it is a count and not an identifier of the
    // session.
    static constexpr const char* session = "session";
    static constexpr const char* session_time = "session_time";
    static constexpr const char* level = "level";
    static constexpr const char* level_progression = "level_progression";
    // The player's current total from the record, unlike coin_earned, which a caller passes in as
    // text.
    static constexpr const char* coin = "coin";
    static constexpr const char* local_time = "local_time";
    static constexpr const char* win = "win";
    static constexpr const char* booster_used = "booster_used";
    static constexpr const char* booster_earned = "booster_earned";
    static constexpr const char* booster_type = "booster_type";
    static constexpr const char* exp_earned = "exp_earned";
    static constexpr const char* coin_earned = "coin_earned";
    static constexpr const char* trophy_earned = "trophy_earned";
    static constexpr const char* difficulty = "difficulty";
    static constexpr const char* last_difficulty = "last_difficulty";
    static constexpr const char* rank = "rank";
    // Holds win or lose for the campaign result. The ordinary game result uses the win key with
    // True or False instead.
    static constexpr const char* result = "result";
    static constexpr const char* score = "score";
    static constexpr const char* play_time = "play_time";
    // None of the show events carries this. The click, claim, success and cancel events of the
    // roulette, revive, skin and supply groups do.
    static constexpr const char* time_to_click = "time_to_click";
    static constexpr const char* upgrade_type = "upgrade_type";
    static constexpr const char* upgrade_resource_type = "upgrade_resource_type";
    static constexpr const char* upgrade_level = "upgrade_level";
    static constexpr const char* buy_type = "buy_type";
    static constexpr const char* skin_type = "skin_type";
    static constexpr const char* skin_owned = "skin_owned";
    static constexpr const char* daily_mission_type = "daily_mission_type";
    static constexpr const char* supply_type = "supply_type";
    static constexpr const char* buy_item = "buy_item";
    static constexpr const char* placement = "placement";
    static constexpr const char* inventory_item = "inventory_item";
    static constexpr const char* campaign_level = "campaign_level";
    static constexpr const char* error = "error";
    static constexpr const char* loading_time = "loading_time";
  };
};

// The product funnel. Every event carries the default parameters (connection,
// location, session, session_time, level, coin, local_time); level start,
// result and fail go out twice, the second time under a name ending in the
// connection state.
class ProductTracking {
 public:
  using Params = Corvane::Utils::AnalyticParams;

  // Nothing is fetched at construction. The hub and the player record are looked up again for each
  // event, so a tracker may be created before either of them is ready.
  explicit ProductTracking(engine::World& world);

  // Where the player record comes from; defaults to the GSystem's.
  void SetUserDataSource(std::function<const UserData*()> source) { userData = std::move(source); }
  // Local hour and minute; defaults to the system clock.
  void SetLocalClock(std::function<std::pair<int, int>()> clock) { localClock = std::move(clock); }

  // Returns a new set on each call. A caller should not count on every key being there: without a
  // player record, session, session_time, level, coin and local_time are all left out.
  Params DefaultParameters() const;

  void TrackAppNewSession();
  void TrackGameStart(const std::string& boosterUsed);
  void TrackGameResult(const std::string& coinEarned, const std::string& playTime, bool win);
  void TrackGameFail(const std::string& level, const std::string& playTime);
  void TrackRouletteShow(const std::string& coinEarned, const std::string& playTime);
  void TrackRouletteClaim(const std::string& coinEarned, const std::string& playTime, const std::string& timeToClick);
  void TrackRouletteClaimSuccess(const std::string& coinEarned, const std::string& playTime,
                                 const std::string& timeToClick);
  void TrackCoinEarn(const std::string& placement);
  void TrackCoinSpent(const std::string& item);
  void TrackUpgradePopupShow(const std::string& upgradeType, const std::string& upgradeLevel, const std::string& buyType,
                             const std::string& placement);
  void TrackUpgradeClick(const std::string& upgradeType, const std::string& upgradeLevel, const std::string& buyType,
                         const std::string& placement, const std::string& timeToClick);
  void TrackUpgradePopupClaimSuccess(const std::string& upgradeType, const std::string& upgradeLevel,
                                     const std::string& buyType, const std::string& placement,
                                     const std::string& timeToClick);
  void TrackInventoryUpgradeClick(const std::string& item);
  void TrackInventoryUpgradeSuccess(const std::string& item);

  // Not sent by this game.
  void TrackGameCampaignStart(const std::string& campaignLevel);
  // Score comes before rank here and in the two methods below, but after rank in the revive
  // methods. All of them are strings, so the compiler will not notice a mix-up.
  void TrackGameHalftTime(const std::string& score, const std::string& rank);
  void TrackGameExtraTime(const std::string& score, const std::string& rank);
  void TrackGameProgress(const std::string& score, const std::string& rank, const std::string& time);
  void TrackGameCampaignResult(const std::string& campaignLevel, bool isWin, const std::string& expEarned,
                               const std::string& coinEarned, const std::string& playTime);
  void TrackLevelUp();
  void TrackLevelUpCampaign();
  void TrackBoosterSelect(const std::string& type);
  void TrackReviveShow(const std::string& boosterUsed, const std::string& rank, const std::string& score,
                       const std::string& playTime);
  void TrackReviveClick(const std::string& boosterUsed, const std::string& rank, const std::string& score,
                        const std::string& playTime, const std::string& timeToClick);
  void TrackReviveSuccess(const std::string& boosterUsed, const std::string& rank, const std::string& score,
                          const std::string& playTime, const std::string& timeToClick);
  void TrackReviveCancel(const std::string& boosterUsed, const std::string& rank, const std::string& score,
                         const std::string& playTime, const std::string& timeToClick);
  void TrackRouletteCancel(const std::string& boosterUsed, const std::string& boosterEarned, const std::string& expEarned,
                           const std::string& coinEarned, const std::string& trophyEarned, const std::string& rank,
                           const std::string& score, const std::string& playTime, const std::string& timeToClick);
  void TrackUpgradePopupClaim(const std::string& upgradeType, const std::string& upgradeLevel,
                              const std::string& timeToClick);
  void TrackUpgradePopupCancel(const std::string& upgradeType, const std::string& upgradeLevel,
                               const std::string& timeToClick);
  void TrackSkinPopupShow(const std::string& skinType, const std::string& skinOwned);
  void TrackSkinPopupClaim(const std::string& skinType, const std::string& skinOwned, const std::string& timeToClick);
  void TrackSkinPopupClaimSuccess(const std::string& skinType, const std::string& skinOwned,
                                  const std::string& timeToClick);
  void TrackSkinPopupCancel(const std::string& skinType, const std::string& skinOwned, const std::string& timeToClick);
  void TrackDailyMissionClick();
  void TrackDailyMissionClaim(const std::string& type);
  void TrackSupplyPopupShow(const std::string& type);
  void TrackSupplyPopupClaim(const std::string& type, const std::string& timeToClick);
  void TrackSupplyPopupClaimSuccess(const std::string& type, const std::string& timeToClick);
  void TrackSupplyPopupCancel(const std::string& type, const std::string& timeToClick);
  void TrackShopClick();
  void TrackUpgradeSuccess(const std::string& upgradeType, const std::string& resourceType,
                           const std::string& upgradeLevel);
  void TrackUpgradeFail(const std::string& error);

  // 9:5 for 09:05.
  static std::string LocalTimeText(int hour, int minute);

 private:
  // The parameters an event adds to the default ones, in sending order.
  using Extra = std::vector<std::pair<const char*, std::string>>;
  // The default parameters, then `extra`; `twice` also sends it under the
  // name ending in the connection state.
  void Send(const std::string& name, const Extra& extra, bool twice);
  // Sends a finished set as it is and adds no defaults, so the caller must start from
  // DefaultParameters.
  void Send(const std::string& name, Params& parameters, bool twice);

  // Not owned. It must stay alive for as long as the tracker is used, since the hub, the engine
  // time and the log are all reached through it.
  engine::World& world;
  // Empty until SetUserDataSource is called. It is asked again for each event and the pointer is
  // not kept, so the source may return another record, or null, the next time.
  std::function<const UserData*()> userData;
  // Returns the hour first and the minute second, the order LocalTimeText expects. While it is
  // empty, the system clock is used.
  std::function<std::pair<int, int>()> localClock;
};

}  // namespace game
