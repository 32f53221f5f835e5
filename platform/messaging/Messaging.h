#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

struct MessagingNotification {
  std::string title;
  std::string body;
};

struct MessagingMessage {
  std::string from;
  std::string link;
  std::optional<MessagingNotification> notification;
  std::map<std::string, std::string> data;
};

class MessagingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MessagingOptions {
  uint64_t seed = 1;  // the registration token is derived from it
  // Non-empty: Subscribe throws MessagingError with this text.
  std::string failSubscribe;
};

// Desktop stand-in for the push messaging service: a registration token,
// topic subscriptions and messages injected by tests or tools. Listeners hear
// tokens and messages on Poll, as the service's own thread would deliver them.
class Messaging {
 public:
  using TokenListener = std::function<void(const std::string&)>;
  using MessageListener = std::function<void(const MessagingMessage&)>;

  explicit Messaging(MessagingOptions options = {});

  void SetTokenRegistrationOnInitEnabled(bool enabled);
  void Subscribe(const std::string& topic);

  // One listener of each kind; setting an empty one removes it. Setting a token
  // listener while registration is on queues the token for the next Poll.
  void SetTokenListener(TokenListener listener);
  void SetMessageListener(MessageListener listener);

  void InjectMessage(MessagingMessage message);
  void Poll();

  const std::string& Token() const { return token; }
  const std::vector<std::string>& Topics() const { return topics; }
  bool TokenRegistrationOnInit() const { return registrationOnInit; }
  bool HasTokenListener() const { return static_cast<bool>(onToken); }
  bool HasMessageListener() const { return static_cast<bool>(onMessage); }
  MessagingOptions& Options() { return options; }

 private:
  MessagingOptions options;
  std::string token;
  bool registrationOnInit = false;
  bool tokenPending = false;
  std::vector<std::string> topics;
  std::vector<MessagingMessage> inbox;
  TokenListener onToken;
  MessageListener onMessage;
};

}  // namespace platform
