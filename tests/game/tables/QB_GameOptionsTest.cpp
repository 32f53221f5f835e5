/*
 * Drives QB_GameOptions through a hand-operated remote config and checks when it listens, what it
 * reads and whom it tells. The fixture wires the source, the analytics hook and a change counter
 * before the world first steps, and a Step then starts the component and makes it subscribe. From
 * there a test sets the JSON text, calls FetchComplete and compares the parsed options with what
 * the hook and the counter saw.
 */
#include "game/tables/QB_GameOptions.h"

#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using game::QB_GameOptions;

// A remote-config service that the test drives by hand.
class FakeRemoteConfig : public game::RemoteConfigSource {
 public:
  int SubscribeFetchComplete(std::function<void(bool)> listener) override {
    // Ids start at 1 and are not reused, so an unsubscribe cannot remove a later listener.
    listeners[nextId] = std::move(listener);
    return nextId++;
  }
  void UnsubscribeFetchComplete(int id) override { listeners.erase(id); }
  std::string GetAllRemoteValue() const override { return values; }

  void FetchComplete(bool success) {
    // The loop runs over a copy because a listener may subscribe or unsubscribe while it is
    // called, and erasing the current map entry would invalidate the iterator.
    const auto copy = listeners;
    for (const auto& [id, listener] : copy) listener(success);
  }

  std::map<int, std::function<void(bool)>> listeners;
  std::string values = "{}";
  int nextId = 1;
};

class QB_GameOptionsTest : public testsupport::WorldFixture {
 protected:
  QB_GameOptionsTest() : options(world->CreateNode("Options").AddComponent<QB_GameOptions>()) {
    options.SetRemoteConfig(&remote);
    options.SetRemoteConfigLoadedHook([this](const std::string& rules) { handedToAnalytics.push_back(rules); });
    options.sig_onOptionChanged.Add([this] { ++changes; });
  }

  FakeRemoteConfig remote;
  QB_GameOptions& options;
  std::vector<std::string> handedToAnalytics;
  int changes = 0;
};

TEST_F(QB_GameOptionsTest, ListensToFetchesOnceStarted) {
  EXPECT_TRUE(remote.listeners.empty()) << "not before Start";
  world->Step();
  EXPECT_EQ(remote.listeners.size(), 1u);
}

TEST_F(QB_GameOptionsTest, ASuccessfulFetchReadsEveryRemoteValue) {
  world->Step();
  // The value is itself JSON held in a JSON string, so parsing strips the inner backslashes and
  // leaves the plain array text expected below.
  remote.values = R"({"adjust_tracking_config": "[{\"eventName\":\"x\"}]", "enableBonusLevel": "true"})";
  remote.FetchComplete(true);
  EXPECT_EQ(options.m_configs.adjust_tracking_config, R"([{"eventName":"x"}])");
  EXPECT_EQ(handedToAnalytics, std::vector<std::string>{R"([{"eventName":"x"}])"});
  EXPECT_EQ(changes, 1);
}

TEST_F(QB_GameOptionsTest, AFailedFetchUsesTheShippedOptions) {
  options.defaultOptionsText = R"({"adjust_tracking_config": "shipped rules"})";
  world->Step();
  remote.values = R"({"adjust_tracking_config": "remote rules"})";
  remote.FetchComplete(false);
  EXPECT_EQ(options.m_configs.adjust_tracking_config, "shipped rules");
  EXPECT_EQ(handedToAnalytics, std::vector<std::string>{"shipped rules"});
  EXPECT_EQ(changes, 1);
}

TEST_F(QB_GameOptionsTest, EveryCompletionSetsTheOptionsAgain) {
  world->Step();
  remote.values = R"({"adjust_tracking_config": "a"})";
  remote.FetchComplete(true);
  remote.values = R"({})";
  remote.FetchComplete(true);
  EXPECT_EQ(options.m_configs.adjust_tracking_config, "") << "a missing key reads as empty, from fresh options";
  EXPECT_EQ(changes, 2);
}

TEST_F(QB_GameOptionsTest, OptionsThatAreNotJsonAreLoggedAndChangeNothing) {
  world->Step();
  remote.values = R"({"adjust_tracking_config": "kept"})";
  remote.FetchComplete(true);
  remote.values = "{broken";
  remote.FetchComplete(true);
  EXPECT_EQ(options.m_configs.adjust_tracking_config, "kept");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "options are not a JSON object"));
}

TEST_F(QB_GameOptionsTest, DestroyingTheOptionsUnsubscribes) {
  // The step comes first so that a subscription exists; without it the empty listener list below
  // would prove nothing.
  world->Step();
  world->Destroy(options.GetNode());
  world->Step();
  EXPECT_TRUE(remote.listeners.empty());
  remote.FetchComplete(true);
  EXPECT_EQ(changes, 0);
}

TEST_F(QB_GameOptionsTest, SwitchingTheSourceMovesTheSubscription) {
  world->Step();
  FakeRemoteConfig other;
  // The second source is a local, so the switch to null below also detaches the options before it
  // goes out of scope.
  options.SetRemoteConfig(&other);
  EXPECT_TRUE(remote.listeners.empty());
  EXPECT_EQ(other.listeners.size(), 1u);
  options.SetRemoteConfig(nullptr);
  EXPECT_TRUE(other.listeners.empty());
}

}  // namespace
