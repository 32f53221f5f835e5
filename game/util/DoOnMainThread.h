#pragma once

#include "engine/core/SceneSingleton.h"

#include <functional>

namespace game {

// Hands work from service threads to the main thread. Actions go to the
// World's dispatcher, which runs them one at a time outside its lock early in
// every frame, until the queue is empty (actions queued meanwhile run in the
// same frame).
class DoOnMainThread : public engine::SceneSingleton<DoOnMainThread> {
 public:
  // Any thread, once the component has woken.
  void QueueOnMainThread(std::function<void()> action);

  // The registered dispatcher, or a new one on its own node.
  static DoOnMainThread& Ensure(engine::World& world);

 protected:
  void Awake() override;

 private:
  engine::MainThreadDispatcher* dispatcher = nullptr;
};

}  // namespace game
