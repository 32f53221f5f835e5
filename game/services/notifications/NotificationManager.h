#pragma once

#include "game/services/notifications/NotificationManagerBase.h"

namespace game {

// Registers the channel and clears pending notifications when it starts.
// This game schedules none.
class NotificationManager : public DUroreduvi::LocalPush::NotificationManagerBase {
 public:
  static constexpr const char* TAG = "[Notification] ";

  static NotificationManager* instance(engine::World& world) {
    return dynamic_cast<NotificationManager*>(NotificationManagerBase::Instance(world));
  }

  void ScheduleLocalNotification() {}
  void CancelAllNotification() override { NotificationManagerBase::CancelAllNotification(); }

 protected:
  void Start() override;
};

}  // namespace game
