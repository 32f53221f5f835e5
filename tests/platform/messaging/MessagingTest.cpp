#include "platform/messaging/Messaging.h"

#include <gtest/gtest.h>

namespace {

TEST(MessagingTest, TheTokenFollowsTheSeedAndReachesTheListenerOnPoll) {
  // The token depends on the seed: two objects with seed 7 agree, and seed 8 gives another one.
  platform::Messaging first(platform::MessagingOptions{7, {}});
  platform::Messaging same(platform::MessagingOptions{7, {}});
  platform::Messaging other(platform::MessagingOptions{8, {}});
  EXPECT_EQ(first.Token(), same.Token());
  EXPECT_NE(first.Token(), other.Token());

  std::vector<std::string> tokens;
  first.SetTokenListener([&](const std::string& token) { tokens.push_back(token); });
  first.Poll();
  EXPECT_TRUE(tokens.empty()) << "registration at start-up is off";
  first.SetTokenRegistrationOnInitEnabled(true);
  first.Poll();
  // A second poll must not repeat the token, so the list still holds a single entry.
  first.Poll();
  EXPECT_EQ(tokens, std::vector<std::string>{first.Token()});
}

TEST(MessagingTest, InjectedMessagesWaitForAListener) {
  platform::Messaging messaging;
  platform::MessagingMessage message;
  message.from = "/topics/VojkPezum";
  message.data = {{"k", "v"}};
  messaging.InjectMessage(message);
  // Polling without a listener must leave the message in the queue; if it were taken out here, the
  // listener set below would receive nothing.
  messaging.Poll();

  std::vector<platform::MessagingMessage> received;
  messaging.SetMessageListener([&](const platform::MessagingMessage& m) { received.push_back(m); });
  EXPECT_TRUE(received.empty());
  messaging.Poll();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].from, "/topics/VojkPezum");
  messaging.Poll();
  EXPECT_EQ(received.size(), 1u) << "a message is delivered once";
}

TEST(MessagingTest, SubscriptionsAreKeptOnceAndAConfiguredFailureThrows) {
  platform::Messaging messaging;
  messaging.Subscribe("VojkPezum");
  messaging.Subscribe("VojkPezum");
  EXPECT_EQ(messaging.Topics(), std::vector<std::string>{"VojkPezum"});
  // Options gives access to the live settings, so the failure applies from the next Subscribe and
  // the earlier subscription stays unaffected.
  messaging.Options().failSubscribe = "SERVICE_NOT_AVAILABLE";
  EXPECT_THROW(messaging.Subscribe("other"), platform::MessagingError);
}

}  // namespace
