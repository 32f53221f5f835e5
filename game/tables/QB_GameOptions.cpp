/*
 * Keeps the game options in step with a remote-config source. A completed fetch reaches
 * InitConfig, which parses the options, stores them, then calls the hook and the listeners.
 */
#include "game/tables/QB_GameOptions.h"

#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "engine/storage/JsonRecord.h"

namespace game {

void QB_GameOptions::SetRemoteConfig(RemoteConfigSource* source) {
  // Must run while remoteConfig is still the old source, since the subscription id belongs to it.
  Unsubscribe();
  remoteConfig = source;
  if (started) Subscribe();
}

void QB_GameOptions::Start() {
  if (IsDuplicate()) return;
  started = true;
  Subscribe();
}

void QB_GameOptions::OnDestroy() {
  Unsubscribe();
  SceneSingleton::OnDestroy();
}

void QB_GameOptions::Subscribe() {
  // An id of 0 means not subscribed, so repeated calls add no second listener.
  if (remoteConfig == nullptr || subscription != 0) return;
  subscription = remoteConfig->SubscribeFetchComplete([this](bool success) { InitConfig(success); });
}

void QB_GameOptions::Unsubscribe() {
  if (remoteConfig != nullptr && subscription != 0) remoteConfig->UnsubscribeFetchComplete(subscription);
  subscription = 0;
}

void QB_GameOptions::InitConfig(bool success) {
  const std::string text = success && remoteConfig != nullptr ? remoteConfig->GetAllRemoteValue() : defaultOptionsText;
  GameOptionModel options;
  std::string error;
  // Parsing fills a local record, so a failure leaves m_configs untouched and notifies nobody.
  if (!engine::RecordFromText(text, options, &error)) {
    GetWorld().GetLog().Error("QB_GameOptions: options are not a JSON object, keeping the current ones: {}", error);
    return;
  }
  m_configs = std::move(options);
  if (onRemoteConfigLoaded) onRemoteConfigLoaded(m_configs.adjust_tracking_config);
  sig_onOptionChanged.Invoke();
}

}  // namespace game
