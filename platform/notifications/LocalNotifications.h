#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;
};

struct LocalNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::string intentData;
  int64_t fireTime = 0;  // local clock, seconds since the epoch
};

// Desktop stand-in for the local-notification service: channels, scheduled
// notifications, cancelling them all and the intent the app was opened
// with. Nothing is shown on a desktop; everything is recorded.
class LocalNotifications {
 public:
  void RegisterNotificationChannel(const NotificationChannel& channel);
  // The notification's id; -1 (nothing scheduled) on an unknown channel.
  int SendNotification(const LocalNotification& notification, const std::string& channelId);
  void CancelAllNotifications();
  // The intent data of the notification that opened the app, if any.
  std::optional<std::string> GetLastNotificationIntent() const { return lastIntent; }
  // Tools and tests: the app was opened from a notification with this data.
  void SetLastNotificationIntent(std::optional<std::string> data) { lastIntent = std::move(data); }

  const std::vector<NotificationChannel>& Channels() const { return channels; }
  struct Scheduled {
    int id = 0;
    std::string channelId;
    LocalNotification notification;
  };
  const std::vector<Scheduled>& Pending() const { return pending; }
  int SentCount() const { return sent; }
  int CancelAllCount() const { return cancelAll; }

 private:
  std::vector<NotificationChannel> channels;
  std::vector<Scheduled> pending;
  std::optional<std::string> lastIntent;
  int nextId = 1;
  int sent = 0;
  int cancelAll = 0;
};

}  // namespace platform
