/*
 * Checks how the notification manager uses the local notification service: its start registers the
 * channel and cancels what is pending, and a scheduled notification is built from the caller's
 * data plus the manager's channel, icons and clock. Start-up work happens in the first frame after
 * Install, so whatever a test prepares must be in place between the two.
 */
#include "game/services/notifications/NotificationManager.h"

#include "platform/notifications/LocalNotifications.h"
#include "tests/game/services/TelemetryFixture.h"

#include <gtest/gtest.h>

namespace {

class NotificationManagerTest : public telemetrytest::TelemetryFixture {
 protected:
  platform::LocalNotifications& Service() { return *services.host->notifications; }
};

TEST_F(NotificationManagerTest, StartingRegistersTheChannelAndClearsPendingNotifications) {
  Install();
  // A channel with the same id and one pending notification are planted before the manager starts.
  // One channel must remain, with the new name and importance 4 in place of 3, so registering an
  // existing id replaces it.
  Service().RegisterNotificationChannel({"lum_channel_id", "old", "", 3});
  Service().SendNotification({"left over", "", "", "", "", 0}, "lum_channel_id");
  Steps(1);
  ASSERT_EQ(Service().Channels().size(), 1u);
  const auto& channel = Service().Channels()[0];
  EXPECT_EQ(channel.id, "lum_channel_id");
  EXPECT_EQ(channel.name, "Lum Channel");
  EXPECT_EQ(channel.description, "Lum notifications");
  EXPECT_EQ(channel.importance, 4);
  EXPECT_TRUE(Service().Pending().empty());
  EXPECT_EQ(Service().CancelAllCount(), 1);
}

TEST_F(NotificationManagerTest, BackgroundAndBackCancelsOnReturnAndSchedulesNothing) {
  Install();
  Steps(1);
  auto& manager = *services.notifications;
  manager.ScheduleLocalNotification();  // leaving: this game schedules none
  EXPECT_EQ(Service().SentCount(), 0);
  manager.CancelAllNotification();  // returning
  // One cancel comes from the manager's start and one from this return, hence 2.
  EXPECT_EQ(Service().CancelAllCount(), 2);
  EXPECT_EQ(game::NotificationManager::instance(*world), &manager);
}

TEST_F(NotificationManagerTest, AScheduledNotificationUsesTheChannelIconsAndFireTime) {
  Install();
  // The fixed clock makes the fire time predictable: 1,700,000,000 plus the delay of 3600 seconds
  // gives 1,700,003,600.
  services.notifications->SetClock([] { return int64_t{1'700'000'000}; });
  Steps(1);
  DUroreduvi::LocalPush::NotificationData data;
  data.title = "Come back";
  data.content = "Your crowd waits";
  data.data = "open=shop";
  data.timeToSchedule = 3600;
  services.notifications->ScheduleNotification(data);
  // Stops the test here if nothing was scheduled, since the next line reads the first element.
  ASSERT_EQ(Service().Pending().size(), 1u);
  const auto& scheduled = Service().Pending()[0];
  EXPECT_EQ(scheduled.channelId, "lum_channel_id");
  EXPECT_EQ(scheduled.notification.title, "Come back");
  EXPECT_EQ(scheduled.notification.text, "Your crowd waits");
  EXPECT_EQ(scheduled.notification.smallIcon, "icon_0");
  EXPECT_EQ(scheduled.notification.largeIcon, "icon_1");
  EXPECT_EQ(scheduled.notification.intentData, "open=shop");
  EXPECT_EQ(scheduled.notification.fireTime, 1'700'003'600);

  // False until the service holds the intent of a last notification; scheduling one is not enough.
  EXPECT_FALSE(services.notifications->GetNotificationContent());
  Service().SetLastNotificationIntent("open=shop");
  EXPECT_TRUE(services.notifications->GetNotificationContent());
}

}  // namespace
