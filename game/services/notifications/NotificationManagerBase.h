#pragma once

#include "engine/core/SceneSingleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class LocalNotifications;
}

namespace DUroreduvi::LocalPush {

struct NotificationData {
  int notification_id = 0;  // not used by the local-notification service
  std::string title;
  std::string content;
  std::string data;  // handed back when the app is opened from the notification
  int timeToSchedule = 0;  // seconds from now
};

class NotificationBase {
 public:
  virtual ~NotificationBase() = default;
  virtual void InitialLocalNotification() = 0;
  virtual void ScheduleNotification(const NotificationData& data) = 0;
  virtual void CancelAllNotification() = 0;
  virtual bool GetNotificationContent() = 0;
};

// Over the device's local-notification service, on the channel "lum_channel_id".
class NotificationForAndroid : public NotificationBase {
 public:
  static constexpr const char* kChannelId = "lum_channel_id";

  // `now` gives the local clock in seconds since the epoch.
  NotificationForAndroid(platform::LocalNotifications* service, std::function<int64_t()> now);

  void InitialLocalNotification() override;
  void ScheduleNotification(const NotificationData& data) override;
  void CancelAllNotification() override;
  bool GetNotificationContent() override;

 private:
  platform::LocalNotifications* service;
  std::function<int64_t()> now;
};

class NotificationManagerBase : public engine::SceneSingleton<NotificationManagerBase> {
 public:
  // The service the implementation talks to (not owned); set before first use.
  void SetService(platform::LocalNotifications* value) { service = value; }
  void SetClock(std::function<int64_t()> value) { clock = std::move(value); }

  // Made on first use and kept.
  NotificationBase& GetNotification();

  virtual void InitNotification();
  virtual void ScheduleNotification(const NotificationData& data);
  virtual void CancelAllNotification();
  virtual bool GetNotificationContent();

 private:
  platform::LocalNotifications* service = nullptr;
  std::function<int64_t()> clock;
  std::unique_ptr<NotificationBase> notification;
};

}  // namespace DUroreduvi::LocalPush
