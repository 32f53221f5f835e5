#pragma once

#include "engine/core/SceneSingleton.h"
#include "game/services/abtest/ABTestModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace DUroreduvi::ABTest {

// Reads the A/B tests from remote config, keeps the ones that apply to the
// player's country, puts a new player into at most one running test and keeps
// that assignment ("ABTEST_CURRENT") for the install. The test list is data:
// it chooses among options, nothing more.
class ABTestManagerBase : public engine::SceneSingleton<ABTestManagerBase> {
 public:
  static constexpr const char* kCurrentKey = "ABTEST_CURRENT";

  bool showDebugLog = true;
  bool init = false;
  std::vector<ABTestModel> lAllABTest;
  std::optional<ABTestModel> curABTestModel;
  bool isEnabled = true;
  std::string countryCode;

  // Used for the remote keys of the list ("listABTest_1_4_2" + suffix).
  std::string applicationVersion = "1.0.0";
  std::string platformSuffix;  // "a" on Android, "i" on iOS, "" here

  // Reads a remote-config text; defaults to the FirebaseManager's typed read.
  void SetRemoteReader(std::function<std::string(const std::string&)> reader) { readRemote = std::move(reader); }

  void SetCountryCode(const std::string& code) { countryCode = code; }
  void Initialize();
  std::vector<ABTestModel> GetListAllABTest();
  int GetABTestOption(const std::string& name) const;
  std::string GetABTestData(const std::string& name) const;
  const ABTestModel* GetModelAB(const std::string& name) const;

  // The remote keys tried for the list, in order, without repeats.
  static std::vector<std::string> ListKeys(const std::string& version, const std::string& suffix);
  // The drawn index: the last one whose running start is at most r, for a
  // uniform r in [0, sum).
  int DrawIndex(const std::vector<int>& weights);
  // The index a roll r picks: zero weights before a positive one never win,
  // and with every weight zero the last index does. -1 for no weights.
  static int IndexForRoll(const std::vector<int>& weights, int r);
  // Equal shares of 100; the last takes what the division leaves.
  static std::vector<int> OptionWeights(size_t optionCount);
  bool Applies(const ABTestModel& test) const;

 private:
  void ChooseOption(ABTestModel& model);
  void Debug(const std::string& text) const;
  void DebugWarning(const std::string& text) const;
  std::string ReadRemote(const std::string& key);

  std::function<std::string(const std::string&)> readRemote;
  bool listLoaded = false;
};

}  // namespace DUroreduvi::ABTest
