#pragma once

#include "engine/core/Layers.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Node.h"
#include "engine/core/PhysicsSystem.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneRenderer.h"
#include "engine/core/FrameProfiler.h"
#include "engine/core/SingletonRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/WorldModule.h"
#include "engine/input/Input.h"
#include "engine/log/Logger.h"
#include "engine/random/RandomSource.h"
#include "engine/routines/RoutineScheduler.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

namespace engine {

class Assets;
class AudioDevice;
class KeyValueStore;
class PoolManager;
class TweenManager;

struct WorldOptions {
  uint64_t seed = 1;
  // Headless runs and tests: real time advances with the frame step, so runs are
  // reproducible and faster than real time. A window reads the wall clock.
  bool virtualRealTime = true;
  std::filesystem::path contentRoot = "content";
  std::filesystem::path writableFolder;  // empty: nothing is written to disk
  // Keep the key-value store in a file inside the writable folder; otherwise in memory.
  bool persistentStore = false;
  std::string storeFileName = "store.db";
  // Told each problem with the saved data (a store set aside, read-only or
  // memory-only, a record that could not be read whole) as it is found; the
  // log has them too. The app prints them for the player.
  std::function<void(const std::string&)> storeNotice;
  // Every World gets the Bullet physics (engine/physics) in its physics slot.
  // Off leaves the slot empty for another system; a collider, a body or
  // Physics::Of still installs the physics when the slot is empty.
  bool installPhysics = true;
  LoggerOptions log;
};

// Everything one run of the game lives in: the scene, the clock, routines,
// tweens, pools, physics and drawing slots, input, the store, assets, the random
// source, the log and the scene singletons. Nothing is shared between Worlds.
class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // One frame of the given unscaled length. See World.cpp for the frame order.
  // `draw` false skips only the drawing slot (a catch-up step of a window whose
  // next step draws the picture anyway).
  void Tick(float unscaledDeltaTime, bool draw = true);
  // One frame of the fixed step (1 / targetFrameRate).
  void Step() { Tick(time.FixedStep()); }

  // --- Services ---
  Time& GetTime() { return time; }
  const Time& GetTime() const { return time; }
  Input& GetInput() { return input; }
  Logger& GetLog() { return *log; }
  RandomSource& GetRandom() { return random; }
  RoutineScheduler& GetRoutines() { return *routines; }
  TweenManager& GetTweens() { return *tweens; }
  PoolManager& GetPools() { return *pools; }
  PrefabRegistry& GetPrefabs() { return prefabs; }
  SingletonRegistry& GetSingletons() { return singletons; }
  KeyValueStore& GetStore() { return *store; }
  Assets& GetAssets() { return *assets; }
  MainThreadDispatcher& GetDispatcher() { return dispatcher; }
  FrameProfiler& GetProfiler() { return profiler; }
  Layers& GetLayers() { return layers; }
  const WorldOptions& GetOptions() const { return options; }

  // The physics and drawing slots; empty slots are skipped.
  void SetPhysics(std::unique_ptr<PhysicsSystem> system);
  PhysicsSystem* GetPhysics() { return physics.get(); }
  void SetRenderer(std::unique_ptr<SceneRenderer> renderer);
  SceneRenderer* GetRenderer() { return renderer.get(); }
  // The sound slot, advanced each frame just before drawing.
  void SetAudio(std::unique_ptr<AudioDevice> device);
  AudioDevice* GetAudio() { return audio.get(); }

  // --- Scene ---
  Node& CreateNode(std::string name, Node* parent = nullptr);
  // Builds a prefab; Awake and OnEnable run once the whole tree exists.
  Node& Instantiate(const Prefab& prefab, Node* parent = nullptr);
  Node& Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Node* parent = nullptr);
  // Marks for destruction at the end of the frame (step 8).
  void Destroy(Node& node);
  void Destroy(Component& component);

  size_t GetRootCount() const { return sceneRoot->GetChildCount(); }
  Node* GetRootNode(size_t index) const { return sceneRoot->GetChild(index); }
  // An active node by name, or by "root/child" path.
  Node* Find(std::string_view nameOrPath) const;
  Node* FindWithTag(std::string_view tag) const;
  std::vector<Node*> FindNodesWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // The registered scene singleton of T; before one registers, the first T in
  // the scene (which is then remembered).
  template <class T>
  T* GetSingleton();

  // --- Application lifecycle ---
  // The application went to the background (true: focus lost, minimised) or
  // came back (false). Delivered at step 1 of the next frame, right after
  // input, to OnApplicationPause of every component on an active node, in
  // creation order. Raising the state the application is already in does
  // nothing, so a window that reports both focus and minimise pauses once.
  void RaiseApplicationPause(bool paused);
  bool IsApplicationPaused() const { return applicationPaused; }
  // The application has come up in the foreground: components hear one
  // OnApplicationPause(false) at the next frame, as platforms announce at
  // start-up, so what counts foreground time starts counting. A game that
  // builds itself over several frames raises it once everything is up.
  void RaiseApplicationStarted();
  // The application is closing (window closed, Escape, a quit signal, the end
  // of a headless run): OnApplicationQuit of every component on an active
  // node, in creation order, once per World. Outside a frame it runs at once;
  // raised during a frame it runs when that frame has ended.
  void RaiseApplicationQuit();
  bool HasQuit() const { return quitDelivered; }

  // Engine services that keep per-node state hear about destroyed nodes here.
  void AddNodeDestroyedListener(std::function<void(Node&)> listener);
  // Nodes marked for destruction this frame and not yet gone (until step 8).
  bool HasPendingNodeDestroys() const { return !destroyQueue.empty(); }

  // The World's one T (a WorldModule), made on first use.
  template <class T>
  T& GetModule();

 private:
  friend class Node;
  friend class Component;

  class BuildScope;
  void RegisterComponent(Component& component);
  void QueueStart(Component& component);
  // A component went live or stopped being live.
  void OnLiveChanged(Component& component);

  // Components that receive one per-frame callback, in creation order, with
  // their live flags side by side so the pass reads only bytes for the many
  // that sit parked in pools.
  struct FrameList {
    std::vector<Component*> members;
    std::vector<uint8_t> live;
    size_t freed = 0;  // slots of freed components, not yet squeezed out
    size_t Add(Component& component);
    void Release(size_t slot);
    // Squeezes freed slots out, keeping the order, once there are many.
    void CompactIfSparse(size_t Component::*slotOf);
  };
  template <class Call>
  void RunFrameList(FrameList& list, Call call);
  void RequestLifecycle(Component& component);
  void RunPendingStarts();
  void FlushDestroyed();
  void DeliverApplicationPause();
  void DeliverApplicationQuit();
  // Calls hook on every component of an active node that is not being destroyed.
  template <class Hook>
  void ForEachActiveComponent(Hook hook);
  void DestroyComponentNow(Component& component);
  int DestroyTree(Node& node, std::unordered_set<const void*>& tornDownNodes);
  void CompactComponents();
  // Calls visit on every active node until it returns true.
  void VisitActiveNodes(const std::function<bool(Node&)>& visit) const;

  WorldOptions options;
  Time time;
  Input input;
  std::unique_ptr<Logger> log;
  RandomSource random;
  std::unique_ptr<RoutineScheduler> routines;
  std::unique_ptr<TweenManager> tweens;
  std::unique_ptr<PoolManager> pools;
  PrefabRegistry prefabs;
  FrameList updaters;
  FrameList lateUpdaters;
  FrameProfiler profiler;
  // The World's own phases in the profiler.
  FrameProfiler::SectionId physicsSection = 0;
  FrameProfiler::SectionId updateSection = 0;
  FrameProfiler::SectionId routinesSection = 0;
  FrameProfiler::SectionId lateSection = 0;
  FrameProfiler::SectionId drawSection = 0;
  SingletonRegistry singletons;
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<Assets> assets;
  MainThreadDispatcher dispatcher;
  Layers layers;
  std::unique_ptr<PhysicsSystem> physics;
  std::unique_ptr<SceneRenderer> renderer;
  std::unique_ptr<AudioDevice> audio;
  // Declared before the scene, so they outlive every component.
  std::vector<std::pair<std::type_index, std::unique_ptr<WorldModule>>> modules;

  std::unique_ptr<Node> sceneRoot;
  // Every live component in creation order; destroyed entries are nulled and
  // compacted at the end of the frame.
  std::vector<Component*> components;
  uint64_t componentsMade = 0;  // ever registered; a singleton search that missed is stale once this moves
  std::vector<Component*> pendingStart;
  std::vector<Node*> destroyQueue;
  std::vector<Component*> componentDestroyQueue;
  std::vector<std::function<void(Node&)>> nodeDestroyedListeners;
  // While a prefab is being built, lifecycle hooks wait until it is whole.
  int buildDepth = 0;
  std::vector<Component*> pendingLifecycle;
  bool compactNeeded = false;
  double realTimeOrigin = 0.0;
  bool inFrame = false;
  bool applicationPaused = false;
  bool pausePending = false;  // a pause or resume was raised since the last frame
  bool requestedPause = false;
  bool startedPending = false;
  bool quitRequested = false;
  bool quitDelivered = false;
};

// ---- templates ----

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (Component* component : components) {
    if (component == nullptr || component->IsDestroyed()) continue;
    if (!includeInactive && !component->GetNode().IsActiveInHierarchy()) continue;
    if (auto* typed = dynamic_cast<T*>(component)) return typed;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* component : components) {
    if (component == nullptr || component->IsDestroyed()) continue;
    if (!includeInactive && !component->GetNode().IsActiveInHierarchy()) continue;
    if (auto* typed = dynamic_cast<T*>(component)) out.push_back(typed);
  }
  return out;
}

template <class T>
T& World::GetModule() {
  const std::type_index type(typeid(T));
  for (auto& [key, module] : modules) {
    if (key == type) return static_cast<T&>(*module);
  }
  modules.emplace_back(type, std::make_unique<T>());
  return static_cast<T&>(*modules.back().second);
}

template <class T>
T* World::GetSingleton() {
  const std::type_index type(typeid(T));
  if (Component* found = singletons.Find(type)) {
    if (!found->IsDestroyed()) return static_cast<T*>(found);
  }
  // Asked for every frame by callers that cope without one: search again only
  // once a component has been made since the last search came back empty.
  if (singletons.KnownMissing(type, componentsMade)) return nullptr;
  T* inScene = FindObjectOfType<T>(true);
  if (inScene != nullptr) {
    singletons.Register(type, *inScene);
  } else {
    singletons.RememberMissing(type, componentsMade);
  }
  return inScene;
}

}  // namespace engine
