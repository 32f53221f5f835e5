/*
 * Turns the player and session records into JSON and back, and keeps the coin totals, passing each
 * new total to the listeners. Loading and saving go through the base class under the record's own
 * name. Coin changes stay in memory until SaveData is called.
 */
#include "game/data/UserData.h"

#include "engine/storage/JsonRecord.h"

#include <algorithm>

namespace SavedData {

std::string SessionData::ToJSonString() const { return engine::RecordToText(*this); }

bool SessionData::ReadJSonString(std::string_view text, std::string* error, std::vector<std::string>* badFields) {
  return engine::RecordFromText(text, *this, error, badFields);
}

}  // namespace SavedData

namespace game {

std::string UserData::ToJSonString() const { return engine::RecordToText(*this); }

bool UserData::ReadJSonString(std::string_view text, std::string* error, std::vector<std::string>* badFields) {
  return engine::RecordFromText(text, *this, error, badFields);
}

int CoinChangedEvent::Add(Listener listener) {
  const int id = nextId++;
  listeners.emplace_back(id, std::move(listener));
  return id;
}

void CoinChangedEvent::Remove(int id) {
  // Add counts ids upwards, so a stale or unknown id matches no entry and removes nothing.
  listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [id](const auto& entry) { return entry.first == id; }),
                  listeners.end());
}

void CoinChangedEvent::Invoke(int32_t value) const {
  // Walking the live vector would break when a listener adds or removes one. A listener removed
  // during this call is still called this time.
  const auto snapshot = listeners;
  for (const auto& [id, listener] : snapshot) {
    if (listener) listener(value);
  }
}

// Reads nothing of this object but name. The result starts without listeners, since onCoinChanged
// is not stored.
UserData UserData::LoadData(engine::KeyValueStore& store, engine::Logger& log) const {
  // A stored sessionData of null reads back as a fresh SessionData, and a
  // missing one keeps the default, so the loaded record always has one.
  return StorageDataBase::LoadData<UserData>(store, log, name);
}

bool UserData::SaveData(engine::KeyValueStore& store, engine::Logger& log) const {
  return StorageDataBase::SaveData(store, log, name);
}

namespace {
// Coin totals stay in 32 bits: a huge grant saturates instead of wrapping.
int32_t ClampedSum(int32_t value, int32_t add) {
  // Widened before adding: 2147483000 + 1000 gives 2147484000, clamped to 2147483647, and 5 + -8
  // gives -3, clamped to 0.
  const int64_t sum = static_cast<int64_t>(value) + add;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}
}  // namespace

void UserData::AddCoin(int32_t coins) {
  Coins = ClampedSum(Coins, coins);
  // Listeners get the total after clamping, even when it did not change.
  if (!onCoinChanged.Empty()) onCoinChanged.Invoke(Coins);
}

void UserData::AddCoinBonus(int32_t coins) {
  CoinsInBonusMode = ClampedSum(CoinsInBonusMode, coins);
  if (!onCoinChanged.Empty()) onCoinChanged.Invoke(CoinsInBonusMode);
}

// Exact, case-sensitive match by linear search.
bool UserData::IsInventoryItemUnlocked(const std::string& ID) const {
  return std::find(unlockedItem.begin(), unlockedItem.end(), ID) != unlockedItem.end();
}

bool UserData::IsInventoryItemDoneProgression(const std::string& ID) const {
  return std::find(doneProgressionItem.begin(), doneProgressionItem.end(), ID) != doneProgressionItem.end();
}

}  // namespace game
