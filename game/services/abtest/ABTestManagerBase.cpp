/*
 * Decides which A/B test and which option a player gets, and answers later questions about it.
 * Initialize loads the test list from remote config, drops the tests that do not fit the country,
 * and then either draws a test for a new player or matches the stored assignment against the list.
 * The getters read that result and give -1 or an empty text until Initialize has finished. Country
 * code, version, suffix and any custom reader therefore have to be set before the first
 * Initialize.
 */
#include "game/services/abtest/ABTestManagerBase.h"

#include "engine/storage/JsonRecord.h"
#include "engine/storage/KeyValueStore.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/startup/FirebaseManager.h"

#include <algorithm>
#include <cctype>

namespace DUroreduvi::ABTest {

// The text is parsed on the first call and the result is kept, so changing the state text
// afterwards has no effect here. A copy of the model takes the cached value with it.
ABTestState ABTestModel::State(engine::Logger& log) const {
  if (!cachedState) {
    if (state == "NONE") {
      cachedState = ABTestState::NONE;
    } else if (state == "STOP") {
      cachedState = ABTestState::STOP;
    } else if (state == "RUN") {
      cachedState = ABTestState::RUN;
    } else if (state == "FOCUS") {
      cachedState = ABTestState::FOCUS;
    } else {
      log.Warning("{} undefined", state);
      cachedState = ABTestState::STOP;
    }
  }
  return *cachedState;
}

void ABTestManagerBase::Debug(const std::string& text) const {
  if (showDebugLog) GetWorld().GetLog().Info(text);
}

void ABTestManagerBase::DebugWarning(const std::string& text) const {
  if (showDebugLog) GetWorld().GetLog().Warning(text);
}

// A reader set through SetRemoteReader replaces the manager completely. Without either one the
// text is empty, which GetListAllABTest treats as a missing key.
std::string ABTestManagerBase::ReadRemote(const std::string& key) {
  if (readRemote) return readRemote(key);
  auto* firebase = Corvane::Utils::FirebaseManager::Instance(GetWorld());
  return firebase != nullptr ? firebase->GetStringValueRemoteConfig(key, "") : std::string();
}

// Goes from the most specific key to the most general. Version "1.4.2" with suffix "a" gives
// listABTest_1_4_2a, listABTest_1_4_2 and listABTest; with no suffix the first two are equal and
// only one is kept.
std::vector<std::string> ABTestManagerBase::ListKeys(const std::string& version, const std::string& suffix) {
  std::string flat = version;
  std::replace(flat.begin(), flat.end(), '.', '_');
  std::vector<std::string> keys;
  for (const std::string& key : {"listABTest_" + flat + suffix, "listABTest_" + flat, std::string("listABTest")}) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

// The first key with any text decides. If that text does not parse, the result is an empty list
// and the more general keys are not tried.
std::vector<ABTestModel> ABTestManagerBase::GetListAllABTest() {
  for (const std::string& key : ListKeys(applicationVersion, platformSuffix)) {
    const std::string text = ReadRemote(key);
    Debug("AbtestFile " + key);
    Debug("AbtestString " + text);
    if (text.empty()) continue;
    ListABTestModel list;
    std::string error;
    if (!engine::RecordFromText(text, list, &error)) {
      GetWorld().GetLog().Warning("ABTest list {} is not readable: {}", key, error);
      return {};
    }
    return list.listABTest;
  }
  return {};
}

// A test without an include list applies to nobody, and an exclude match beats an include match.
// The word "all" is found in any letter case, but the country code must match the case used in the
// list.
bool ABTestManagerBase::Applies(const ABTestModel& test) const {
  if (test.include.empty()) return false;
  std::string lowerInclude = test.include;
  std::transform(lowerInclude.begin(), lowerInclude.end(), lowerInclude.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Substring matches, as the lists are written: "RUS" also covers "US".
  const bool included = test.include.find(countryCode) != std::string::npos || lowerInclude.find("all") != std::string::npos;
  const bool excluded = !test.exclude.empty() && test.exclude.find(countryCode) != std::string::npos;
  return included && !excluded;
}

std::vector<int> ABTestManagerBase::OptionWeights(size_t optionCount) {
  std::vector<int> weights;
  if (optionCount == 0) return weights;
  // Integer division drops the rest, which the last option gets back: three options give 33, 33
  // and 34, so the sum stays 100.
  const int share = 100 / static_cast<int>(optionCount);
  weights.assign(optionCount - 1, share);
  weights.push_back(100 - static_cast<int>(optionCount - 1) * share);
  return weights;
}

int ABTestManagerBase::DrawIndex(const std::vector<int>& weights) {
  int sum = 0;
  for (int weight : weights) sum += weight;
  Debug("sum: " + std::to_string(sum));
  // With no positive sum there is no range to draw from, so the roll is 0 and the random source is
  // left alone.
  const int r = sum > 0 ? GetWorld().GetRandom().Range(0, sum) : 0;
  Debug("ran: " + std::to_string(r));
  return IndexForRoll(weights, r);
}

// Keeps the last index whose start is not above r. Weights 70, 10, 20 start at 0, 70 and 80, so a
// roll of 75 passes the first two and gives index 1. This relies on weights not being negative.
int ABTestManagerBase::IndexForRoll(const std::vector<int>& weights, int r) {
  int result = -1;
  int start = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (start <= r) result = static_cast<int>(i);
    start += weights[i];
  }
  return result;
}

void ABTestManagerBase::ChooseOption(ABTestModel& model) {
  // A test without options gives no weights and so index -1, which ends in the error branch below.
  // The model is stored in both cases.
  model.focusOpIdx = DrawIndex(OptionWeights(model.listOptName.size()));
  Debug("model.focusOpIdx: " + std::to_string(model.focusOpIdx));
  if (model.focusOpIdx >= 0 && model.focusOpIdx < static_cast<int>(model.listOptName.size())) {
    if (auto* hub = Corvane::Utils::AnalyticService::Instance(GetWorld())) {
      hub->LogEvent(model.abName + "_" + model.listOptName[static_cast<size_t>(model.focusOpIdx)],
                    Corvane::Utils::ANALYTIC_MODULE::FIREBASE);
    }
  } else {
    GetWorld().GetLog().Error("EventName error");
  }
  auto& store = GetWorld().GetStore();
  store.SetString(kCurrentKey, engine::RecordToText(model));
  store.Save();
}

void ABTestManagerBase::Initialize() {
  auto& log = GetWorld().GetLog();
  if (!listLoaded) {
    lAllABTest = GetListAllABTest();
    listLoaded = true;
  }
  // The list is filtered in place, so GetModelAB and the getters see only tests that apply to this
  // player.
  std::erase_if(lAllABTest, [this](const ABTestModel& test) { return !Applies(test); });

  auto& store = GetWorld().GetStore();
  const std::string stored = store.GetString(kCurrentKey);
  curABTestModel.reset();
  if (stored.empty()) {
    Debug("ABTest new user");
    // These pointers refer to elements of lAllABTest, which must not change while they are in use.
    std::vector<const ABTestModel*> running;
    for (const auto& test : lAllABTest) {
      if (test.State(log) == ABTestState::RUN) running.push_back(&test);
    }
    if (!running.empty()) {
      // Slot 0 stands for taking part in no test. Tests of 10 and 30 percent give weights 60, 10,
      // 30, so a roll of 65 gives index 1, the first running test. If the tests add up to more
      // than 100, slot 0 gets weight 0.
      std::vector<int> weights{0};
      int total = 0;
      for (const auto* test : running) {
        weights.push_back(test->percentUser);
        total += test->percentUser;
      }
      weights[0] = std::max(0, 100 - total);
      Debug("listPercent: " + std::to_string(weights.size()));
      const int index = DrawIndex(weights);
      Debug("ABChoose: " + std::to_string(index));
      // Index 0 stores nothing, so the player still counts as new at the next start and is drawn
      // again.
      if (index > 0) {
        // Works on a copy, so the chosen option is written to the player's model and the list
        // entry keeps its own focusOpIdx.
        ABTestModel model = *running[static_cast<size_t>(index - 1)];
        ChooseOption(model);
        Debug("New user choose model " + model.abName + " focusOpIdx " + std::to_string(model.focusOpIdx));
        curABTestModel = std::move(model);
      }
    }
  } else {
    ABTestModel storedModel;
    if (!engine::RecordFromText(stored, storedModel)) {
      log.Error("parse Json ABTEST_CURRENT error");
    } else {
      for (const auto& test : lAllABTest) {
        if (test.abName != storedModel.abName) continue;
        const ABTestState state = test.State(log);
        // While the test runs, the stored copy is used, which keeps the player's option and the
        // option data from the time of the draw.
        if (state == ABTestState::RUN) {
          curABTestModel = storedModel;
          DebugWarning("Old user continue model " + storedModel.abName + " focusIdx " +
                       std::to_string(storedModel.focusOpIdx));
          break;
        }
        // FOCUS ends the draw: the listed model, with its focusOpIdx, replaces the player's own
        // choice in memory and in the store. In any other state the player has no current test,
        // but the stored record stays.
        if (state == ABTestState::FOCUS) {
          curABTestModel = test;
          store.SetString(kCurrentKey, engine::RecordToText(test));
          store.Save();
          DebugWarning("Old user update model " + storedModel.abName + " focusIdx " +
                       std::to_string(storedModel.focusOpIdx));
          break;
        }
      }
    }
  }
  init = true;
}

// The pointer leads into lAllABTest and is good only until that list changes. With a repeated name
// the first entry is found.
const ABTestModel* ABTestManagerBase::GetModelAB(const std::string& name) const {
  const auto found = std::find_if(lAllABTest.begin(), lAllABTest.end(), [&](const auto& t) { return t.abName == name; });
  return found != lAllABTest.end() ? &*found : nullptr;
}

// The player's own test answers with the drawn option, and another test answers only once it is in
// FOCUS. Everything else gives -1, including a player without a current test.
int ABTestManagerBase::GetABTestOption(const std::string& name) const {
  if (!init || !isEnabled || !curABTestModel) return -1;
  const ABTestModel* test = GetModelAB(name);
  if (test == nullptr) return -1;
  if (test->abName == curABTestModel->abName) return curABTestModel->focusOpIdx;
  if (test->State(GetWorld().GetLog()) == ABTestState::FOCUS) return test->focusOpIdx;
  return -1;
}

std::string ABTestManagerBase::GetABTestData(const std::string& name) const {
  if (!init || !curABTestModel) return {};
  const ABTestModel* test = GetModelAB(name);
  if (test == nullptr) return {};
  // The bounds check turns index -1, or a data list shorter than the name list, into an empty
  // text.
  auto at = [](const std::vector<std::string>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : std::string();
  };
  if (test->state == "FOCUS") return at(test->listOptData, test->focusOpIdx);
  if (test->abName != curABTestModel->abName) return {};
  return at(curABTestModel->listOptData, curABTestModel->focusOpIdx);
}

}  // namespace DUroreduvi::ABTest
