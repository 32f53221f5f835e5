/*
 * Simulates push messaging with a pending token flag and an inbox, both emptied by Poll. The token
 * goes out before the messages, and each needs its own listener to be set.
 */
#include "platform/messaging/Messaging.h"

#include "engine/random/RandomSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace platform {

Messaging::Messaging(MessagingOptions messagingOptions) : options(std::move(messagingOptions)) {
  engine::RandomSource random(options.seed ^ 0x6d657373616765ull);
  token = fmt::format("desktop-{:08x}{:08x}{:08x}", random.NextUInt(), random.NextUInt(), random.NextUInt());
}

void Messaging::SetTokenRegistrationOnInitEnabled(bool enabled) {
  registrationOnInit = enabled;
  if (enabled && onToken) tokenPending = true;
}

void Messaging::Subscribe(const std::string& topic) {
  if (!options.failSubscribe.empty()) throw MessagingError(options.failSubscribe);
  // Subscribing twice to a topic keeps one entry.
  if (std::find(topics.begin(), topics.end(), topic) == topics.end()) topics.push_back(topic);
}

void Messaging::SetTokenListener(TokenListener listener) {
  onToken = std::move(listener);
  tokenPending = onToken && registrationOnInit;
}

void Messaging::SetMessageListener(MessageListener listener) { onMessage = std::move(listener); }

void Messaging::InjectMessage(MessagingMessage message) { inbox.push_back(std::move(message)); }

void Messaging::Poll() {
  if (tokenPending && onToken) {
    // Cleared before the call, so a listener that asks for the token again gets it on the next
    // Poll.
    tokenPending = false;
    onToken(token);
  }
  // Messages wait for a listener, as the service holds them until the app listens.
  if (!onMessage) return;
  // The inbox is swapped out first, so a message injected by a listener waits for the next Poll
  // instead of disturbing this loop.
  auto delivering = std::exchange(inbox, {});
  for (const auto& message : delivering) {
    if (onMessage) onMessage(message);
  }
}

}  // namespace platform
