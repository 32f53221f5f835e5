#pragma once

#include "engine/core/SceneSingleton.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// Options the remote configuration can set.
struct GameOptionModel {
  std::string adjust_tracking_config;

  template <class V>
  void VisitFields(V& v) {
    v("adjust_tracking_config", adjust_tracking_config);
  }
};

// What the game options need from the remote-config service.
class RemoteConfigSource {
 public:
  virtual ~RemoteConfigSource() = default;
  // Called with the fetch's success each time a fetch completes; the id
  // unsubscribes.
  virtual int SubscribeFetchComplete(std::function<void(bool)> listener) = 0;
  virtual void UnsubscribeFetchComplete(int id) = 0;
  // Every remote value as one JSON object of strings.
  virtual std::string GetAllRemoteValue() const = 0;
};

// Listeners called whenever the options are set, in the order added.
class OptionChangedSignal {
 public:
  int Add(std::function<void()> listener) {
    listeners.emplace_back(nextId, std::move(listener));
    return nextId++;
  }
  void Remove(int id) { std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; }); }
  void Invoke() const {
    const auto snapshot = listeners;
    for (const auto& entry : snapshot) {
      if (entry.second) entry.second();
    }
  }

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners;
  int nextId = 1;
};

// The game options, refilled from remote config when a fetch completes.
class QB_GameOptions : public engine::SceneSingleton<QB_GameOptions> {
 public:
  GameOptionModel m_configs;
  // Used when a fetch failed: the options as shipped, one JSON object.
  std::string defaultOptionsText = "{}";
  OptionChangedSignal sig_onOptionChanged;

  // The remote-config service (not owned); set before Start, or later.
  void SetRemoteConfig(RemoteConfigSource* source);
  // The analytics hub's OnFirebaseRemoteConfigLoaded.
  void SetRemoteConfigLoadedHook(std::function<void(const std::string&)> hook) { onRemoteConfigLoaded = std::move(hook); }

  // The fetch-complete listener.
  void InitConfig(bool success);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();

  RemoteConfigSource* remoteConfig = nullptr;
  int subscription = 0;
  bool started = false;
  std::function<void(const std::string&)> onRemoteConfigLoaded;
};

}  // namespace game
