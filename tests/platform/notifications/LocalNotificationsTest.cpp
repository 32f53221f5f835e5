/*
 * Checks that local notifications are tied to registered channels, that cancelling empties the
 * pending list, and that the opening intent can be read back.
 */
#include "platform/notifications/LocalNotifications.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalNotificationsTest, NotificationsNeedAKnownChannelAndCancelAllClearsThem) {
  platform::LocalNotifications service;
  // A refused notification uses up no id and isn't counted as sent: the first accepted one still
  // gets 1.
  EXPECT_EQ(service.SendNotification({"t", "x", "", "", "", 10}, "lum_channel_id"), -1);
  service.RegisterNotificationChannel({"lum_channel_id", "Lum Channel", "Lum notifications", 4});
  // Registering an id again updates the existing channel, so the count stays at one and the name
  // changes.
  service.RegisterNotificationChannel({"lum_channel_id", "Renamed", "Lum notifications", 4});
  ASSERT_EQ(service.Channels().size(), 1u);
  EXPECT_EQ(service.Channels()[0].name, "Renamed");

  EXPECT_EQ(service.SendNotification({"t", "x", "", "", "", 10}, "lum_channel_id"), 1);
  EXPECT_EQ(service.SendNotification({"t2", "x", "", "", "", 20}, "lum_channel_id"), 2);
  EXPECT_EQ(service.Pending().size(), 2u);
  service.CancelAllNotifications();
  EXPECT_TRUE(service.Pending().empty());
  // Cancelling removes what is pending but leaves the running total of sent notifications alone.
  EXPECT_EQ(service.SentCount(), 2);
  EXPECT_EQ(service.CancelAllCount(), 1);
}

TEST(LocalNotificationsTest, TheOpeningIntentIsReported) {
  platform::LocalNotifications service;
  EXPECT_FALSE(service.GetLastNotificationIntent());
  service.SetLastNotificationIntent("reward=1");
  EXPECT_EQ(service.GetLastNotificationIntent(), "reward=1");
}

}  // namespace
