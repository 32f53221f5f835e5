#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Logger;
}

namespace DUroreduvi::ABTest {

enum class ABTestState { NONE = 0, STOP = 1, RUN = 2, FOCUS = 3 };

// One A/B test, and the stored form of the player's assignment.
struct ABTestModel {
  std::string abName;
  std::vector<std::string> listOptName;
  std::vector<std::string> listOptData;
  int32_t percentUser = 10;
  std::string state = "FOCUS";
  int32_t focusOpIdx = -1;
  std::string include;
  std::string exclude;

  template <class V>
  void VisitFields(V& v) {
    v("abName", abName);
    v("listOptName", listOptName);
    v("listOptData", listOptData);
    v("percentUser", percentUser);
    v("state", state);
    v("focusOpIdx", focusOpIdx);
    v("include", include);
    v("exclude", exclude);
  }

  // The state text read once; an unknown text warns and counts as STOP.
  ABTestState State(engine::Logger& log) const;

 private:
  mutable std::optional<ABTestState> cachedState;
};

// The remote-config value: {"listABTest": [ ... ]}.
struct ListABTestModel {
  std::vector<ABTestModel> listABTest;

  template <class V>
  void VisitFields(V& v) {
    v("listABTest", listABTest);
  }
};

}  // namespace DUroreduvi::ABTest
