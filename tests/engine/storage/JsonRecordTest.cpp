/*
 * Checks how records become JSON text and how text is read back into them. A record lists its
 * fields once in VisitFields, and the conversion functions go through that list in both
 * directions, so field order, names and nesting come from there. PlayerRecord has fields of the
 * different supported kinds, with defaults chosen so that "left alone" and "reset" give different
 * results. The tests cover exact output, round trips, a table of reading rules applied to fresh
 * records, and input that must be rejected without touching the record.
 */
#include "engine/storage/JsonRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

// Its own defaults are zero, while PlayerRecord starts its member of this type at {1, 0}. The
// reading tests use that difference to tell which default was the starting point.
struct LevelAttempt {
  int32_t Level = 0;
  int32_t Attempt = 0;
  template <class V>
  void VisitFields(V& v) {
    v("Level", Level);
    v("Attempt", Attempt);
  }
  bool operator==(const LevelAttempt&) const = default;
};

struct BaseRecord {
  bool isFirstLaunch = true;
  int32_t sessionCount = 4;
  std::string hidden = "never written";  // not visited, so not stored
  template <class V>
  void VisitFields(V& v) {
    v("isFirstLaunch", isFirstLaunch);
    v("sessionCount", sessionCount);
  }
};

// The defaults for scores and nickname are not empty on purpose of use: reading [] or null must
// visibly replace them, while a missing member must leave them.
struct PlayerRecord : BaseRecord {
  // Qualified: a member named after its type.
  engine::LevelAttempt LevelAttempt{1, 0};
  int32_t Coins = 0;
  int64_t TotalShots = 0;
  float currentProgressionPercent = 0.0f;
  double playSeconds = 0.0;
  std::string currentGunID = "G03";
  std::vector<std::string> unlockedItem;
  std::vector<int32_t> scores{5, 6};
  std::vector<engine::LevelAttempt> history;
  std::optional<int32_t> bestLevel;
  std::optional<std::string> nickname = "Rookie";

  template <class V>
  void VisitFields(V& v) {
    // Visited first, so the inherited fields come first in the text.
    BaseRecord::VisitFields(v);
    v("LevelAttempt", LevelAttempt);
    v("Coins", Coins);
    v("TotalShots", TotalShots);
    v("currentProgressionPercent", currentProgressionPercent);
    v("playSeconds", playSeconds);
    v("currentGunID", currentGunID);
    v("unlockedItem", unlockedItem);
    v("scores", scores);
    v("history", history);
    v("bestLevel", bestLevel);
    v("nickname", nickname);
  }
};

// Compares hidden too, though it is never stored. Floating-point fields are compared exactly, with
// no tolerance. A new field has to be added here as well, or the tests below would not notice a
// change in it.
bool SameRecord(const PlayerRecord& a, const PlayerRecord& b) {
  return a.isFirstLaunch == b.isFirstLaunch && a.sessionCount == b.sessionCount && a.hidden == b.hidden &&
         a.LevelAttempt == b.LevelAttempt && a.Coins == b.Coins && a.TotalShots == b.TotalShots &&
         a.currentProgressionPercent == b.currentProgressionPercent && a.playSeconds == b.playSeconds &&
         a.currentGunID == b.currentGunID && a.unlockedItem == b.unlockedItem && a.scores == b.scores &&
         a.history == b.history && a.bestLevel == b.bestLevel && a.nickname == b.nickname;
}

TEST(JsonRecordTest, DefaultsAreWrittenInDeclaredOrderWithTwoSpaceIndent) {
  // Compared character by character: an empty list stays on one line, a filled one takes a line
  // per element, an unset optional is written as null, and whole floats keep their ".0".
  const std::string expected = R"({
  "isFirstLaunch": true,
  "sessionCount": 4,
  "LevelAttempt": {
    "Level": 1,
    "Attempt": 0
  },
  "Coins": 0,
  "TotalShots": 0,
  "currentProgressionPercent": 0.0,
  "playSeconds": 0.0,
  "currentGunID": "G03",
  "unlockedItem": [],
  "scores": [
    5,
    6
  ],
  "history": [],
  "bestLevel": null,
  "nickname": "Rookie"
})";
  EXPECT_EQ(RecordToText(PlayerRecord{}), expected);
}

TEST(JsonRecordTest, ChangedValuesRoundTripThroughText) {
  PlayerRecord record;
  record.isFirstLaunch = false;
  record.sessionCount = -3;
  record.LevelAttempt = {7, 12};
  record.Coins = std::numeric_limits<int32_t>::max();
  // This is 2^53 + 1; going through a double would turn it into 9007199254740992.
  record.TotalShots = 9007199254740993;  // not representable as a double
  record.currentProgressionPercent = 0.6f;
  record.playSeconds = 1234.5678;
  // Quotes and a newline have to be escaped, and the last two bytes are one UTF-8 character that
  // must survive as it is.
  record.currentGunID = "G\"07\"\n\xC3\xA9";
  record.unlockedItem = {"G03", "G05", "G03"};
  // An empty list must replace the default {5, 6} when it is read back, not leave it standing.
  record.scores = {};
  record.history = {{1, 1}, {2, 3}};
  record.bestLevel = 9;
  record.nickname = std::nullopt;

  const std::string text = RecordToText(record);
  PlayerRecord read;
  std::string error;
  ASSERT_TRUE(RecordFromText(text, read, &error)) << error;
  // Not part of the text, so it is copied over to keep it out of the comparison.
  read.hidden = record.hidden;
  EXPECT_TRUE(SameRecord(read, record)) << text;
  EXPECT_NE(text.find("\"TotalShots\": 9007199254740993"), std::string::npos) << text;
  EXPECT_EQ(text.find("hidden"), std::string::npos) << text;
}

TEST(JsonRecordTest, FloatsAreWrittenInTheirShortestForm) {
  struct Case {
    float value;
    const char* written;
  };
  // Each text is the shortest that reads back as the same float. Widened to double, 0.2f is about
  // 0.20000000298, so printing it as a double would give a long tail of digits.
  const std::vector<Case> cases = {
      {0.2f, "0.2"},     {0.1f, "0.1"},
      {0.6f, "0.6"},     {1.0f, "1.0"},
      {-2.5f, "-2.5"},   {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"}, {16777216.0f, "16777216.0"},
  };
  for (const Case& c : cases) {
    PlayerRecord record;
    record.currentProgressionPercent = c.value;
    const nlohmann::ordered_json json = RecordToJson(record);
    EXPECT_EQ(json["currentProgressionPercent"].dump(), c.written);

    PlayerRecord read;
    ASSERT_TRUE(RecordFromJson(json, read));
    // Compares the bits, so even a difference that == would accept is caught.
    EXPECT_EQ(std::memcmp(&read.currentProgressionPercent, &c.value, sizeof(float)), 0) << c.written;
  }
}

// Each case reads one text into a fresh record and checks the outcome.
struct ReadCase {
  // Also becomes the last part of the test's name, so it must be unique and use only letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  const char* text;
  // Gets the record after the read; the test has already asserted that the read succeeded.
  std::function<void(const PlayerRecord&)> check;
};

// Keeps test names and failure messages readable.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class JsonRecordReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(JsonRecordReadTest, AppliesTheReadingRules) {
  PlayerRecord record;
  std::string error;
  ASSERT_TRUE(RecordFromText(GetParam().text, record, &error)) << error;
  GetParam().check(record);
}

// What a record must still equal when the text changes nothing, because its members are missing or
// unusable.
const PlayerRecord kDefaults{};

INSTANTIATE_TEST_SUITE_P(
    Rules, JsonRecordReadTest,
    testing::Values(
        ReadCase{"EmptyObjectKeepsDefaults", "{}",
                 [](const PlayerRecord& r) { EXPECT_TRUE(SameRecord(r, kDefaults)); }},
        ReadCase{"PresentMembersOverwriteOthersKeepDefaults", R"({"Coins": 250, "currentGunID": "G09"})",
                 [](const PlayerRecord& r) {
                   EXPECT_EQ(r.Coins, 250);
                   EXPECT_EQ(r.currentGunID, "G09");
                   EXPECT_EQ(r.sessionCount, 4);
                   EXPECT_EQ(r.scores, (std::vector<int32_t>{5, 6}));
                 }},
        ReadCase{"UnknownMembersAreIgnored", R"({"Gems": 3, "Coins": 1, "nested": {"a": [1, 2]}})",
                 [](const PlayerRecord& r) {
                   // Built from the defaults with one change, so the comparison also proves that
                   // "Gems" and "nested" altered no other field.
                   PlayerRecord expected;
                   expected.Coins = 1;
                   EXPECT_TRUE(SameRecord(r, expected));
                 }},
        ReadCase{"NestedRecordKeepsItsOwnDefaults", R"({"LevelAttempt": {"Attempt": 3}})",
                 [](const PlayerRecord& r) {
                   // The nested object is read over the existing {1, 0}: Level is missing and
                   // stays 1, Attempt becomes 3.
                   EXPECT_EQ(r.LevelAttempt, (LevelAttempt{1, 3}));
                 }},
        ReadCase{"ListOfRecordsStartsEachFromFresh", R"({"history": [{"Level": 4}, {"Attempt": 2}]})",
                 [](const PlayerRecord& r) {
                   // Elements start from a new LevelAttempt, {0, 0}, and take nothing from their
                   // neighbours: {"Level": 4} gives {4, 0} and {"Attempt": 2} gives {0, 2}.
                   EXPECT_EQ(r.history, (std::vector<LevelAttempt>{{4, 0}, {0, 2}}));
                 }},
        ReadCase{"NullResetsEveryKindOfField",
                 R"({"isFirstLaunch": null, "sessionCount": null, "LevelAttempt": null, "currentGunID": null,
                     "scores": null, "nickname": null, "currentProgressionPercent": null})",
                 [](const PlayerRecord& r) {
                   // Null is not the same as missing: it gives the type's empty value, so this is
                   // false although the record's default is true.
                   EXPECT_FALSE(r.isFirstLaunch);
                   EXPECT_EQ(r.sessionCount, 0);
                   // Level drops from the member's default of 1 to 0.
                   EXPECT_EQ(r.LevelAttempt, (LevelAttempt{0, 0}));
                   EXPECT_EQ(r.currentGunID, "");
                   EXPECT_TRUE(r.scores.empty());
                   EXPECT_EQ(r.nickname, std::nullopt);
                   EXPECT_EQ(r.currentProgressionPercent, 0.0f);
                 }},
        ReadCase{"NullInsideAListIsTheElementsEmptyValue", R"({"scores": [1, null, 3]})",
                 [](const PlayerRecord& r) {
                   // The null keeps its place as 0, so the list still has three elements.
                   EXPECT_EQ(r.scores, (std::vector<int32_t>{1, 0, 3}));
                 }},
        ReadCase{"OptionalsTakeValues", R"({"bestLevel": 12, "nickname": "Ace"})",
                 [](const PlayerRecord& r) {
                   EXPECT_EQ(r.bestLevel, 12);
                   EXPECT_EQ(r.nickname, "Ace");
                 }},
        ReadCase{"WrongTypesKeepDefaults",
                 R"({"isFirstLaunch": 0, "sessionCount": "9", "LevelAttempt": [1, 2], "Coins": 1.5,
                     "currentGunID": 7, "unlockedItem": "G03", "scores": [1, "two"], "history": {},
                     "bestLevel": "x", "nickname": false, "currentProgressionPercent": "0.5",
                     "TotalShots": true})",
                 [](const PlayerRecord& r) { EXPECT_TRUE(SameRecord(r, kDefaults)); }},
        ReadCase{"OutOfRangeNumbersKeepDefaults",
                 R"({"Coins": 2147483648, "sessionCount": -2147483649, "TotalShots": 18446744073709551615,
                     "currentProgressionPercent": 1e300})",
                 [](const PlayerRecord& r) { EXPECT_TRUE(SameRecord(r, kDefaults)); }},
        ReadCase{"IntegerLimitsAreAccepted",
                 R"({"Coins": -2147483648, "sessionCount": 2147483647, "TotalShots": -9223372036854775808})",
                 [](const PlayerRecord& r) {
                   // The ends of each range are still accepted. One step further is not: in the
                   // case above, 2147483648 for Coins leaves the default.
                   EXPECT_EQ(r.Coins, std::numeric_limits<int32_t>::min());
                   EXPECT_EQ(r.sessionCount, std::numeric_limits<int32_t>::max());
                   EXPECT_EQ(r.TotalShots, std::numeric_limits<int64_t>::min());
                 }},
        ReadCase{"IntegersAreAcceptedForFloats", R"({"currentProgressionPercent": 1, "playSeconds": 30})",
                 [](const PlayerRecord& r) {
                   EXPECT_EQ(r.currentProgressionPercent, 1.0f);
                   EXPECT_EQ(r.playSeconds, 30.0);
                 }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(JsonRecordTest, TextThatIsNotAnObjectLeavesTheRecordUntouched) {
  // The last three are valid JSON but not objects; they must fail just like text that does not
  // parse.
  const std::vector<const char*> texts = {"", "{", "{\"Coins\": 5,}", "not json", "[1, 2]", "42", "null"};
  for (const char* text : texts) {
    PlayerRecord record;
    // Differs from the default 0, so a reset on failure would show as well as an overwrite.
    record.Coins = 77;
    std::string error;
    EXPECT_FALSE(RecordFromText(text, record, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(record.Coins, 77) << text;
    EXPECT_FALSE(RecordFromText(text, record)) << text;  // no error slot is fine too
  }
  PlayerRecord record;
  // The same rule holds when the JSON is already parsed and no text is involved.
  EXPECT_FALSE(RecordFromJson(nlohmann::ordered_json::array(), record));
}

TEST(JsonRecordTest, InvalidUtf8IsWrittenWithoutThrowing) {
  PlayerRecord record;
  // The byte 0xFF cannot occur in UTF-8. The JSON library's dump throws on such bytes in its
  // default mode, so the writer has to replace them instead.
  record.currentGunID = "G\xFF";
  std::string text;
  EXPECT_NO_THROW(text = RecordToText(record));
  PlayerRecord read;
  EXPECT_TRUE(RecordFromText(text, read));
  EXPECT_EQ(read.currentGunID, "G\xEF\xBF\xBD");  // the replacement character
}

}  // namespace
}  // namespace engine
