/*
 * Actions go straight to the World's dispatcher, whose address is taken in Awake; before that, or
 * for an empty function, QueueOnMainThread drops the action silently.
 */
#include "game/util/DoOnMainThread.h"

#include <utility>

namespace game {

void DoOnMainThread::Awake() {
  SceneSingleton::Awake();
  dispatcher = &GetWorld().GetDispatcher();
}

void DoOnMainThread::QueueOnMainThread(std::function<void()> action) {
  if (action && dispatcher != nullptr) dispatcher->Queue(std::move(action));
}

DoOnMainThread& DoOnMainThread::Ensure(engine::World& world) {
  if (auto* existing = Instance(world)) return *existing;
  return world.CreateNode("DoOnMainThread").AddComponent<DoOnMainThread>();
}

}  // namespace game
