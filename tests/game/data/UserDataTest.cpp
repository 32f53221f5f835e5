/*
 * Pins down the player record: its exact stored text, what loading does with absent, partial or
 * damaged text, and the rules of its coin, item and upgrade methods. The storage tests put a text
 * or a saved record into the World's store, load it through a default UserData and compare fields,
 * log lines and the backup key. The coin, listener, item and setter tests need no World and work
 * on a bare record. The last fixture builds its own World so that it can collect the notices of
 * the store.
 */
#include "game/data/UserData.h"

#include "engine/storage/KeyValueStore.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::UserData;

class UserDataTest : public testsupport::WorldFixture {
 protected:
  engine::KeyValueStore& Store() { return world->GetStore(); }
  // Loading starts from a freshly built UserData and returns the result, so nothing from an
  // earlier record in the test can leak into what is compared.
  UserData Load() { return UserData().LoadData(Store(), world->GetLog()); }
};

// The stored layout: member names, order and defaults. Changing any of them
// breaks every player's saved record.
constexpr const char* kDefaultRecordText = R"({
  "sessionData": {
    "isFirstLaunch": false,
    "sessionCount": 0,
    "AppOpenCount": 0,
    "AppOpenInDayCount": 0,
    "LastAppOpenDay": 0,
    "CanShowUpgradeUI": false,
    "IsRatingDone": false
  },
  "LevelAttempt": {
    "Level": 1,
    "Attempt": 0
  },
  "LevelMap": 1,
  "RealLevelMap": 1,
  "Coins": 0,
  "CoinsInBonusMode": 0,
  "IsSoundActive": true,
  "IsVibrationActive": true,
  "LevelUpgradeCoin": 1,
  "LevelNumberStartChar": 1,
  "LevelAddDamage": 1,
  "LevelRateOfFire": 1,
  "GroupNumberPlay": 1,
  "FinishTutorial": false,
  "CanShowUpgradeUI": false,
  "currentGunID": "G03",
  "unlockedItem": [],
  "doneProgressionItem": [],
  "currentProgressionIndex": 0,
  "currentProgressionPercent": 0.0
})";

// The whole text is compared, so a renamed member, a changed order, a different default or even
// other indentation fails here.
TEST_F(UserDataTest, AFreshRecordHasTheFirstLaunchDefaultsInStoredOrder) {
  EXPECT_EQ(UserData().ToJSonString(), kDefaultRecordText);
}

// An absent key is the normal first launch and not an error: the defaults come back, no load or
// save line is logged, and the key stays absent until something saves.
TEST_F(UserDataTest, FirstLaunchLoadsDefaultsWithoutLoggingOrWriting) {
  const UserData record = Load();
  EXPECT_EQ(record.ToJSonString(), kDefaultRecordText);
  EXPECT_EQ(record.LevelAttempt.Attempt + 1, 1) << "the level shown to the player";
  EXPECT_FALSE(Store().HasKey("MarchFireUserData"));
  EXPECT_FALSE(log.Contains("sJSonData"));
  // The bare struct starts at level 0 while a fresh UserData stores level 1, so the starting level
  // belongs to UserData and not to LevelAttempt.
  EXPECT_TRUE(game::LevelAttempt{}.Level == 0 && game::LevelAttempt{}.Attempt == 0) << "a bare attempt is 0/0";
}

// Gives each stored field a value that differs from its default. A field lost while writing or
// reading would fall back to its default and show up in the comparison, so a new stored field
// needs a line here too. The repeated G05 shows that the list keeps duplicates.
UserData EveryFieldChanged() {
  UserData record;
  record.sessionData.isFirstLaunch = true;
  record.sessionData.sessionCount = 7;
  record.sessionData.AppOpenCount = 12;
  record.sessionData.AppOpenInDayCount = 3;
  record.sessionData.LastAppOpenDay = 31;
  record.sessionData.CanShowUpgradeUI = true;
  record.sessionData.IsRatingDone = true;
  record.LevelAttempt = {9, 14};
  record.LevelMap = 9;
  record.RealLevelMap = 15;
  record.Coins = 1234;
  record.CoinsInBonusMode = 40;
  record.IsSoundActive = false;
  record.IsVibrationActive = false;
  record.LevelUpgradeCoin = 2;
  record.LevelNumberStartChar = 3;
  record.LevelAddDamage = 4;
  record.LevelRateOfFire = 5;
  record.GroupNumberPlay = 6;
  record.FinishTutorial = true;
  record.CanShowUpgradeUI = true;
  record.currentGunID = "G07";
  record.unlockedItem = {"G03", "G05", "G05"};
  record.doneProgressionItem = {"G05"};
  record.currentProgressionIndex = 2;
  record.currentProgressionPercent = 0.6f;
  return record;
}

TEST_F(UserDataTest, SaveThenLoadRoundTripsEveryStoredField) {
  UserData saved = EveryFieldChanged();
  // A listener is attached before saving so that the test can show it is neither written to the
  // text nor present after loading.
  saved.onCoinChanged.Add([](int32_t) {});
  ASSERT_TRUE(saved.SaveData(Store(), world->GetLog()));

  const std::string stored = Store().GetString("MarchFireUserData");
  EXPECT_EQ(stored, saved.ToJSonString());
  EXPECT_EQ(stored.find("\"name\""), std::string::npos);
  EXPECT_EQ(stored.find("onCoinChanged"), std::string::npos);
  EXPECT_EQ(stored.find("saveName"), std::string::npos);
  EXPECT_NE(stored.find("\"currentProgressionPercent\": 0.6"), std::string::npos);

  const UserData loaded = Load();
  // Comparing the texts covers all the stored fields at once; the single checks below make it
  // easier to see which one went wrong.
  EXPECT_EQ(loaded.ToJSonString(), stored);
  EXPECT_EQ(loaded.sessionData.LastAppOpenDay, 31);
  EXPECT_EQ(loaded.LevelAttempt.Level, 9);
  EXPECT_EQ(loaded.LevelAttempt.Attempt, 14);
  EXPECT_EQ(loaded.unlockedItem, (std::vector<std::string>{"G03", "G05", "G05"}));
  EXPECT_EQ(loaded.doneProgressionItem, (std::vector<std::string>{"G05"}));
  EXPECT_FLOAT_EQ(loaded.currentProgressionPercent, 0.6f);
  EXPECT_TRUE(loaded.onCoinChanged.Empty()) << "listeners are not stored";
}

TEST_F(UserDataTest, LoadAndSaveLogOneDebugLineEachWithKeyAndText) {
  UserData record;
  record.Coins = 5;
  record.SaveData(Store(), world->GetLog());
  // Saving does not change the record, so the text made afterwards equals the one that was logged.
  const std::string text = record.ToJSonString();
  EXPECT_TRUE(log.Contains(engine::Severity::Debug, "sJSonData Save: MarchFireUserData " + text));
  EXPECT_EQ(log.Count("sJSonData Save: "), 1u);

  Load();
  EXPECT_TRUE(log.Contains(engine::Severity::Debug, "sJSonData Load: MarchFireUserData " + text));
  EXPECT_EQ(log.Count("sJSonData Load: "), 1u);
}

// One stored text and the values expected after loading it. Where the text lacks a usable value,
// the expected one is the default: 0 coins, gun G03, 0 opens.
struct PartialCase {
  const char* name;
  const char* stored;
  int coins;
  const char* gun;
  int appOpenCount;
};

// The fixture already derives from the plain test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second test base.
class UserDataPartialTextTest : public UserDataTest, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(UserDataPartialTextTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  const PartialCase& c = GetParam();
  // The text is put straight into the store instead of going through SaveData, which could only
  // produce complete records.
  Store().SetString("MarchFireUserData", c.stored);
  const UserData loaded = Load();
  EXPECT_EQ(loaded.Coins, c.coins);
  EXPECT_EQ(loaded.currentGunID, c.gun);
  EXPECT_EQ(loaded.sessionData.AppOpenCount, c.appOpenCount);
  // The nested record must keep its own save name even when sessionData is missing or null in the
  // text.
  EXPECT_EQ(loaded.sessionData.SaveName(), "framework_session");
  EXPECT_EQ(loaded.LevelMap, 1);
}

// A value of the wrong type counts like a missing one: "many" leaves Coins at 0 and the number 5
// leaves the gun at G03. The names become part of the test names, so they must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, UserDataPartialTextTest,
    ::testing::Values(PartialCase{"NoSessionData", R"({"Coins": 40, "currentGunID": "G01"})", 40, "G01", 0},
                      PartialCase{"NullSessionData", R"({"sessionData": null, "Coins": 3})", 3, "G03", 0},
                      PartialCase{"NoGun", R"({"sessionData": {"AppOpenCount": 4}, "Coins": 8})", 8, "G03", 4},
                      PartialCase{"UnknownMembers", R"({"Coins": 2, "Gems": 99, "sessionData": {"Pets": 1}})", 2,
                                  "G03", 0},
                      PartialCase{"WrongTypeKeepsDefault", R"({"Coins": "many", "currentGunID": 5})", 0, "G03", 0},
                      PartialCase{"EmptyObject", "{}", 0, "G03", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDataTest, ACorruptedStoredTextIsLoggedGivesDefaultsAndStaysUntilTheNextSave) {
  // The text breaks off after LevelMap. Coins would be readable up to that point, but a text that
  // does not parse as a whole gives nothing, so the result is the full default record and not 500
  // coins.
  const std::string corrupt = R"({"Coins": 500, "LevelMap": )";
  Store().SetString("MarchFireUserData", corrupt);
  ASSERT_TRUE(Store().Save());

  const UserData loaded = Load();
  EXPECT_EQ(loaded.ToJSonString(), kDefaultRecordText);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "MarchFireUserData is not a readable record"));
  EXPECT_EQ(Store().GetString("MarchFireUserData"), corrupt) << "loading must not touch the stored text";

  // Saving defaults over a damaged record would lose the player's only copy, so the old text has
  // to turn up under the backup key once the new one is in place.
  loaded.SaveData(Store(), world->GetLog());
  EXPECT_EQ(Store().GetString("MarchFireUserData"), loaded.ToJSonString());
  EXPECT_EQ(Store().GetString("MarchFireUserData.backup"), corrupt) << "the old text is kept beside the new record";
}

TEST_F(UserDataTest, TextThatIsNotAnObjectCountsAsCorrupted) {
  // Some of these are valid JSON, but a record must be an object at the top level. The log is
  // cleared for each text so that an error from the one before cannot satisfy the check.
  for (const char* text : {"", "[]", "42", "\"MarchFire\"", "null"}) {
    log.Clear();
    Store().SetString("MarchFireUserData", text);
    EXPECT_EQ(Load().ToJSonString(), kDefaultRecordText) << text;
    EXPECT_TRUE(log.Contains(engine::Severity::Error, "is not a readable record")) << text;
  }
}

// The start values, the amount added, and what is expected afterwards. The field notified is the
// single value a listener must hear, which is the bonus balance when bonus is set.
struct CoinCase {
  const char* name;
  bool bonus;
  int coins;
  int bonusCoins;
  int add;
  int expectCoins;
  int expectBonus;
  int notified;
};

class UserDataCoinTest : public ::testing::TestWithParam<CoinCase> {};

TEST_P(UserDataCoinTest, CoinsClampAtZeroAndListenersHearTheNewValue) {
  const CoinCase& c = GetParam();
  UserData record;
  record.Coins = c.coins;
  record.CoinsInBonusMode = c.bonusCoins;
  std::vector<int32_t> heard;
  record.onCoinChanged.Add([&](int32_t value) { heard.push_back(value); });
  // Each call may change only its own balance, and both balances are checked after either one.
  if (c.bonus) {
    record.AddCoinBonus(c.add);
  } else {
    record.AddCoin(c.add);
  }
  EXPECT_EQ(record.Coins, c.expectCoins);
  EXPECT_EQ(record.CoinsInBonusMode, c.expectBonus);
  // Comparing the whole list also proves that the listener is called exactly once, even when the
  // balance does not change.
  EXPECT_EQ(heard, std::vector<int32_t>{c.notified});
}

// Spending 50 of 30 would give -20 and ends at 0. Adding 1000 to 2147483600 would pass the largest
// int32_t, 2147483647, and stops there instead of wrapping to a negative balance. A bonus of 7
// less 9 ends at 0, while the 200 normal coins stay as they are.
INSTANTIATE_TEST_SUITE_P(Cases, UserDataCoinTest,
                         ::testing::Values(CoinCase{"Earn", false, 30, 0, 20, 50, 0, 50},
                                           CoinCase{"SpendMoreThanHeld", false, 30, 0, -50, 0, 0, 0},
                                           CoinCase{"SpendExactly", false, 30, 0, -30, 0, 0, 0},
                                           CoinCase{"Saturates", false, 2147483600, 0, 1000, 2147483647, 0,
                                                    2147483647},
                                           CoinCase{"BonusNotifiesBonusCoins", true, 200, 10, 5, 200, 15, 15},
                                           CoinCase{"BonusZeroStillNotifies", true, 200, 7, 0, 200, 7, 7},
                                           CoinCase{"BonusClamps", true, 200, 7, -9, 200, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserDataListenersTest, RemovedListenersAreNotCalledAndNoListenerIsFine) {
  UserData record;
  record.AddCoin(5);  // nobody listening
  int first = 0;
  int second = 0;
  // Add returns the id that Remove takes. Only the first listener is removed, so the second must
  // still hear the next change.
  const int id = record.onCoinChanged.Add([&](int32_t) { ++first; });
  record.onCoinChanged.Add([&](int32_t) { ++second; });
  record.onCoinChanged.Remove(id);
  record.AddCoin(1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // 5 coins from the call nobody heard and 1 from the second call.
  EXPECT_EQ(record.Coins, 6);
}

// Unlocked items and finished progressions are separate lists, so G05 in one says nothing about
// the other. Membership compares the whole id with its case: neither g05 nor the prefix G0 matches
// G05.
TEST(UserDataItemsTest, UnlockingTwiceKeepsBothEntriesAndMembershipIsExact) {
  UserData record;
  record.UnlockItem("G05");
  record.UnlockItem("G05");
  record.DoneProgression("G02");
  EXPECT_EQ(record.unlockedItem, (std::vector<std::string>{"G05", "G05"}));
  EXPECT_TRUE(record.IsInventoryItemUnlocked("G05"));
  EXPECT_FALSE(record.IsInventoryItemUnlocked("g05"));
  EXPECT_FALSE(record.IsInventoryItemUnlocked("G0"));
  EXPECT_TRUE(record.IsInventoryItemDoneProgression("G02"));
  EXPECT_FALSE(record.IsInventoryItemDoneProgression("G05"));
}

// Each setter gets a different number, so one that writes to a neighbouring field is caught.
// UpdateLevelUpgradeDamage is the one to watch, because its field is called LevelAddDamage.
TEST(UserDataSettersTest, UpgradeSettersSetTheirOwnField) {
  UserData record;
  record.UpdateLevelUpgradeCoin(2);
  record.UpdateLevelUpgradeDamage(3);
  record.UpdateLevelUpgradeRateOfFire(4);
  record.UpdateLevelNumberStartChar(5);
  record.SetTutorial(true);
  EXPECT_EQ(record.LevelUpgradeCoin, 2);
  EXPECT_EQ(record.LevelAddDamage, 3);
  EXPECT_EQ(record.LevelRateOfFire, 4);
  EXPECT_EQ(record.LevelNumberStartChar, 5);
  EXPECT_TRUE(record.FinishTutorial);
}

}  // namespace

namespace savedrecord {

struct BadFieldCase {
  const char* name;
  const char* stored;
  const char* field;  // named in the notice
  int coins;          // read back
  int realLevel;
};

// A World whose store tells its problems to `notices`, as the app's stderr does.
class BadFieldTest : public ::testing::Test {
 protected:
  // Declared before world because the store's callback writes into it: members are built in order
  // and destroyed in reverse, so the list exists for as long as the World does.
  std::vector<std::string> notices;
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>([this] {
    engine::WorldOptions options = testsupport::QuietWorldOptions();
    options.storeNotice = [this](const std::string& text) { notices.push_back(text); };
    return options;
  }());
};

TEST_F(BadFieldTest, OneBadFieldCostsThatFieldTheOthersAreReadAndTheOldTextIsKept) {
  // The notice must quote the field together with the rejected value. 1e999 is beyond even a
  // double, so RealLevelMap stays at its default 1. One wrong list element gets the whole list
  // quoted, and a nested field is named by its dotted path.
  const BadFieldCase cases[] = {
      {"coins as a word", R"({"Coins": "lots", "RealLevelMap": 9, "LevelMap": 4})", "Coins = \"lots\"", 0, 9},
      {"a number past any range", R"({"Coins": 70, "RealLevelMap": 1e999, "LevelMap": 4})",
       "RealLevelMap = \"1e999\"", 70, 1},
      {"a list with a wrong element", R"({"Coins": 70, "RealLevelMap": 9, "unlockedItem": ["G03", 7], "LevelMap": 4})",
       "unlockedItem = [\"G03\",7]", 70, 9},
      {"a nested record's field", R"({"Coins": 70, "RealLevelMap": 9, "LevelAttempt": {"Attempt": "x"}, "LevelMap": 4})",
       "LevelAttempt.Attempt = \"x\"", 70, 9},
  };
  for (const BadFieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    engine::KeyValueStore& store = world->GetStore();
    // Removes the record and the backup left by the previous case, so that the backup checks below
    // speak of this case alone.
    store.DeleteAll();
    store.SetString("MarchFireUserData", c.stored);
    ASSERT_TRUE(store.Save());

    const game::UserData loaded = game::UserData().LoadData(store, world->GetLog());
    EXPECT_EQ(loaded.Coins, c.coins);
    EXPECT_EQ(loaded.RealLevelMap, c.realLevel);
    EXPECT_EQ(loaded.LevelMap, 4) << "the good fields are read";
    // One bad field gives one notice, which names both the field and the key where the old text
    // can be found.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.field), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("MarchFireUserData.backup"), std::string::npos) << notices[0];

    // The save writes a complete record without the bad value, so the original text can afterwards
    // be found only in the backup.
    loaded.SaveData(store, world->GetLog());
    EXPECT_EQ(store.GetString("MarchFireUserData.backup"), c.stored) << "the whole old record is kept";
    // Read again: the record is whole now, so nothing more is said or kept.
    notices.clear();
    game::UserData().LoadData(store, world->GetLog());
    EXPECT_TRUE(notices.empty());
    // A second backup key would mean that the healthy record had been treated as damaged again.
    EXPECT_FALSE(store.HasKey("MarchFireUserData.backup-2"));
  }
}

}  // namespace savedrecord
