/*
 * Keeps notification channels and scheduled notifications in memory. A channel must be registered
 * before anything can be sent on it.
 */
#include "platform/notifications/LocalNotifications.h"

#include <algorithm>

namespace platform {

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
  // Registering a channel again updates it, as the platform does.
  const auto found = std::find_if(channels.begin(), channels.end(), [&](const auto& c) { return c.id == channel.id; });
  if (found != channels.end()) {
    *found = channel;
  } else {
    channels.push_back(channel);
  }
}

int LocalNotifications::SendNotification(const LocalNotification& notification, const std::string& channelId) {
  const bool known = std::any_of(channels.begin(), channels.end(), [&](const auto& c) { return c.id == channelId; });
  if (!known) return -1;
  // Ids start at 1 and are not reused after a cancel. A refused send uses up neither an id nor the
  // sent count.
  const int id = nextId++;
  pending.push_back(Scheduled{id, channelId, notification});
  ++sent;
  return id;
}

void LocalNotifications::CancelAllNotifications() {
  ++cancelAll;
  pending.clear();
}

}  // namespace platform
