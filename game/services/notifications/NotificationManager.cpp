/*
 * Schedules and clears local notifications through the platform service, behind an implementation
 * object made on first use. The manager's calls go through GetNotification, which builds that
 * object from the service and clock set so far. At start the game's manager registers the channel,
 * then clears what an earlier run left pending. Without a service the calls do nothing.
 */
#include "game/services/notifications/NotificationManager.h"

#include "platform/notifications/LocalNotifications.h"

#include <chrono>

namespace DUroreduvi::LocalPush {

NotificationForAndroid::NotificationForAndroid(platform::LocalNotifications* notifications,
                                               std::function<int64_t()> clock)
    : service(notifications), now(std::move(clock)) {}

void NotificationForAndroid::InitialLocalNotification() {
  if (service == nullptr) return;
  // Registered under the same kChannelId that ScheduleNotification sends on; Android 8 and later
  // drop notifications posted to an unknown channel.
  service->RegisterNotificationChannel(platform::NotificationChannel{kChannelId, "Lum Channel", "Lum notifications", 4});
}

void NotificationForAndroid::ScheduleNotification(const NotificationData& data) {
  if (service == nullptr) return;
  platform::LocalNotification notification;
  notification.title = data.title;
  notification.text = data.content;
  notification.smallIcon = "icon_0";
  notification.largeIcon = "icon_1";
  notification.intentData = data.data;
  // A delay becomes an absolute time here: with now() at 1700000000 and timeToSchedule at 3600,
  // fireTime is 1700003600. A zero or negative delay is passed on unchecked.
  notification.fireTime = now() + data.timeToSchedule;
  service->SendNotification(notification, kChannelId);
}

void NotificationForAndroid::CancelAllNotification() {
  if (service != nullptr) service->CancelAllNotifications();
}

bool NotificationForAndroid::GetNotificationContent() {
  // Reports only that a last notification intent exists; its data is not returned.
  return service != nullptr && service->GetLastNotificationIntent().has_value();
}

NotificationBase& NotificationManagerBase::GetNotification() {
  // The service and clock are read once, when the object is made. A later SetService or SetClock
  // changes the manager's fields but not the object already in use.
  if (!notification) {
    auto now = clock ? clock : [] {
      return static_cast<int64_t>(
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    };
    notification = std::make_unique<NotificationForAndroid>(service, std::move(now));
  }
  return *notification;
}

void NotificationManagerBase::InitNotification() { GetNotification().InitialLocalNotification(); }
void NotificationManagerBase::ScheduleNotification(const NotificationData& data) {
  GetNotification().ScheduleNotification(data);
}
void NotificationManagerBase::CancelAllNotification() { GetNotification().CancelAllNotification(); }
bool NotificationManagerBase::GetNotificationContent() { return GetNotification().GetNotificationContent(); }

}  // namespace DUroreduvi::LocalPush

namespace game {

void NotificationManager::Start() {
  // A duplicate singleton must stop here, or it would clear notifications a second time.
  // InitNotification makes the implementation, so the service has to be set before Start runs.
  if (IsDuplicate()) return;
  InitNotification();
  CancelAllNotification();
}

}  // namespace game
