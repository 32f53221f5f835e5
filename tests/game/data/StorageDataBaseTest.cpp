/*
 * Checks how a record built on StorageDataBase goes to the key-value store as JSON text and comes
 * back. CounterRecord supplies the conversion, SaveData writes the text under a key, and LoadData
 * or FromJSonString returns a new record made from it. The fixture's World lends the store and the
 * log, so what is saved early in a test is what the later loads read.
 */
#include "game/data/StorageDataBase.h"

#include "engine/storage/JsonRecord.h"
#include "game/data/UserData.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Corvane::DataStorage::StorageDataBase;

// A record that keeps the base's default key.
class CounterRecord : public StorageDataBase {
 public:
  int32_t count = 0;
  std::string label = "none";
  // The names given here are also the JSON member names, which the text with "count" in the last
  // test relies on.
  template <class V>
  void VisitFields(V& v) {
    v("count", count);
    v("label", label);
  }
  std::string ToJSonString() const override { return engine::RecordToText(*this); }
  bool ReadJSonString(std::string_view text, std::string* error, std::vector<std::string>* badFields) {
    return engine::RecordFromText(text, *this, error, badFields);
  }
};

class StorageDataBaseTest : public testsupport::WorldFixture {};

TEST_F(StorageDataBaseTest, TheParameterlessFormsUseTheRecordsSaveName) {
  CounterRecord record;
  record.count = 3;
  EXPECT_EQ(record.SaveName(), "StorageData");
  ASSERT_TRUE(record.SaveData(world->GetStore(), world->GetLog()));
  EXPECT_TRUE(world->GetStore().HasKey("StorageData"));

  const auto loaded = StorageDataBase::LoadData<CounterRecord>(world->GetStore(), world->GetLog());
  EXPECT_EQ(loaded.count, 3);

  // A second record type with a save name of its own lands under a separate key, so both records
  // can sit in one store.
  SavedData::SessionData session;
  session.AppOpenCount = 2;
  session.SaveData(world->GetStore(), world->GetLog());
  EXPECT_EQ(StorageDataBase::LoadData<SavedData::SessionData>(world->GetStore(), world->GetLog()).AppOpenCount, 2);
  EXPECT_TRUE(world->GetStore().HasKey("framework_session"));
}

TEST_F(StorageDataBaseTest, SavingReplacesTheEarlierValueAndCommitsIt) {
  CounterRecord record;
  record.SaveData(world->GetStore(), world->GetLog(), "k");
  record.label = "second";
  record.SaveData(world->GetStore(), world->GetLog(), "k");
  EXPECT_EQ(StorageDataBase::LoadData<CounterRecord>(world->GetStore(), world->GetLog(), "k").label, "second");
  EXPECT_FALSE(log.Contains(engine::Severity::Warning, "pending")) << "each save commits";
}

TEST(StorageDataBaseTextTest, FromJSonStringStartsFromDefaults) {
  // The text names no label, so "none" survives, and the unknown member "extra" is skipped without
  // spoiling count.
  const auto record = StorageDataBase::FromJSonString<CounterRecord>(R"({"count": 9, "extra": 1})");
  EXPECT_EQ(record.count, 9);
  EXPECT_EQ(record.label, "none");
  std::string error;
  const auto broken = StorageDataBase::FromJSonString<CounterRecord>("{oops", &error);
  EXPECT_EQ(broken.count, 0);
  EXPECT_FALSE(error.empty());
}

}  // namespace
