#include "engine/core/World.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/physics/Physics.h"
#include "engine/pool/PoolManager.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace engine {

namespace {
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

World::World(WorldOptions worldOptions) : options(std::move(worldOptions)), random(options.seed) {
  log = std::make_unique<Logger>(options.log);
  routines = std::make_unique<RoutineScheduler>(time, *log);
  tweens = std::make_unique<TweenManager>(time, *log);
  if (options.persistentStore && !options.writableFolder.empty()) {
    store = KeyValueStore::OpenFile(options.writableFolder / options.storeFileName, *log, options.storeNotice);
  } else {
    store = KeyValueStore::OpenInMemory(*log, options.storeNotice);
  }
  assets = std::make_unique<Assets>(options.contentRoot, options.writableFolder, *log);
  physicsSection = profiler.Section("physics");
  updateSection = profiler.Section("update");
  routinesSection = profiler.Section("routines and tweens");
  lateSection = profiler.Section("late update");
  drawSection = profiler.Section("sound and drawing");
  dispatcher.SetErrorHandler([this](std::string_view message) {
    log->Error("Main-thread action failed: {}", message);
  });
  sceneRoot = std::unique_ptr<Node>(new Node(*this, "<scene>"));
  pools = std::make_unique<PoolManager>(*this);
  if (options.installPhysics) physics = std::make_unique<Physics>(*this);
  audio = CreateSilentAudioDevice();  // every World keeps sound state, even with no sound card
  realTimeOrigin = WallSeconds();
}

World::~World() {
  // Tear the scene down while every service it may call is still alive.
  for (size_t i = 0; i < sceneRoot->GetChildCount(); ++i) Destroy(*sceneRoot->GetChild(i));
  FlushDestroyed();
  pools.reset();
  routines.reset();
}

void World::SetPhysics(std::unique_ptr<PhysicsSystem> system) { physics = std::move(system); }
void World::SetRenderer(std::unique_ptr<SceneRenderer> value) { renderer = std::move(value); }
void World::SetAudio(std::unique_ptr<AudioDevice> device) { audio = std::move(device); }

void World::Tick(float unscaledDeltaTime, bool draw) {
  // Frame order. Tests depend on it; change it only together with them and
  // docs/architecture.md.
  //   1. input is sampled; a pause or resume raised since the last frame is delivered
  //   2. physics steps with the frame's time and dispatches trigger/collision entries
  //   3. Update: main-thread actions queued by other threads run, pending Starts
  //      run, then Update of every live component in creation order
  //   4. routines resume (next frame, game seconds, real seconds, until)
  //   5. tweens and delayed calls advance
  //   6. LateUpdate of every live component
  //   7. the sound device advances in real time; drawing (skipped headless and when `draw` is off)
  //   8. end-of-frame routines resume; deferred destroys happen
  const float dt = std::max(0.0f, unscaledDeltaTime);
  time.frameCount += 1;
  time.unscaledDeltaTime = dt;
  time.deltaTime = dt * std::max(0.0f, time.timeScale);
  time.unscaledTime += dt;
  time.time += time.deltaTime;
  time.realtimeSinceStartup =
      options.virtualRealTime ? time.realtimeSinceStartup + dt : WallSeconds() - realTimeOrigin;

  inFrame = true;
  input.Sample();                                 // 1
  DeliverApplicationPause();

  if (physics) {                                  // 2
    FrameProfiler::Scope timed(profiler, physicsSection);
    physics->Step(time.deltaTime);
  }

  {                                               // 3
    FrameProfiler::Scope timed(profiler, updateSection);
    dispatcher.Drain();
    RunPendingStarts();
    RunFrameList(updaters, [](Component& c) { c.Update(); });
  }

  {
    FrameProfiler::Scope timed(profiler, routinesSection);
    routines->ResumeFrame();                      // 4
    tweens->Advance();                            // 5
  }

  {                                               // 6
    FrameProfiler::Scope timed(profiler, lateSection);
    RunFrameList(lateUpdaters, [](Component& c) { c.LateUpdate(); });
  }

  {                                               // 7
    FrameProfiler::Scope timed(profiler, drawSection);
    if (audio) audio->Update(time.unscaledDeltaTime);
    if (renderer && draw) renderer->Render();
  }

  routines->ResumeEndOfFrame();                   // 8
  FlushDestroyed();
  inFrame = false;
  if (quitRequested) DeliverApplicationQuit();
}

void World::RaiseApplicationPause(bool paused) {
  if (quitDelivered) return;
  // Pending changes fold together: only the state at the next frame counts,
  // against the state components last heard.
  pausePending = true;
  requestedPause = paused;
}

void World::RaiseApplicationStarted() {
  if (!quitDelivered) startedPending = true;
}

void World::DeliverApplicationPause() {
  if (startedPending) {
    startedPending = false;
    if (!applicationPaused && !(pausePending && requestedPause)) {
      ForEachActiveComponent([](Component& c) { c.OnApplicationPause(false); });
    }
  }
  if (!pausePending) return;
  pausePending = false;
  if (requestedPause == applicationPaused) return;
  applicationPaused = requestedPause;
  log->Info(applicationPaused ? "Application paused" : "Application resumed");
  const bool paused = applicationPaused;
  ForEachActiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::RaiseApplicationQuit() {
  if (quitDelivered) return;
  quitRequested = true;
  if (!inFrame) DeliverApplicationQuit();
}

void World::DeliverApplicationQuit() {
  if (quitDelivered) return;
  quitDelivered = true;
  log->Info("Application quitting");
  ForEachActiveComponent([](Component& c) { c.OnApplicationQuit(); });
}

template <class Hook>
void World::ForEachActiveComponent(Hook hook) {
  // Hooks may create components (a save may log, a service may spawn); those
  // made during the pass do not hear this event.
  const size_t count = components.size();
  for (size_t i = 0; i < count && i < components.size(); ++i) {
    Component* c = components[i];
    if (c == nullptr || c->IsDestroyed() || !c->awoken) continue;
    if (c->GetNode().IsDestroyed() || !c->GetNode().IsActiveInHierarchy()) continue;
    hook(*c);
  }
}

void World::RunPendingStarts() {
  if (pendingStart.empty()) return;
  std::vector<Component*> batch;
  batch.swap(pendingStart);
  for (Component* c : batch) {
    c->startQueued = false;
    // One that went inactive again is queued anew when it next goes live.
    if (c->IsDestroyed() || c->started || !c->live || c->node->destroyPending) continue;
    c->started = true;
    c->Start();
  }
}

void World::QueueStart(Component& component) {
  if (component.startQueued || component.started) return;
  component.startQueued = true;
  pendingStart.push_back(&component);
}

void World::OnLiveChanged(Component& component) {
  if (component.updateSlot != SIZE_MAX) updaters.live[component.updateSlot] = component.live ? 1 : 0;
  if (component.lateUpdateSlot != SIZE_MAX) lateUpdaters.live[component.lateUpdateSlot] = component.live ? 1 : 0;
}

size_t World::FrameList::Add(Component& component) {
  members.push_back(&component);
  live.push_back(component.live ? 1 : 0);
  return members.size() - 1;
}

void World::FrameList::Release(size_t slot) {
  if (slot == SIZE_MAX || slot >= members.size()) return;
  members[slot] = nullptr;
  live[slot] = 0;
  ++freed;
}

void World::FrameList::CompactIfSparse(size_t Component::*slotOf) {
  // Freed slots cost a byte each per frame; squeeze them out once they are a
  // quarter of the list, so a frame that frees a few pays nothing extra.
  if (freed == 0 || freed * 4 < members.size()) return;
  size_t out = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    Component* c = members[i];
    if (c == nullptr) continue;
    c->*slotOf = out;
    members[out] = c;
    live[out] = live[i];
    ++out;
  }
  members.resize(out);
  live.resize(out);
  freed = 0;
}

template <class Call>
void World::RunFrameList(FrameList& list, Call call) {
  // Components added during the pass wait for the next frame.
  const size_t count = list.members.size();
  for (size_t i = 0; i < count; ++i) {
    if (list.live[i] == 0) continue;
    Component* c = list.members[i];
    if (c->started) call(*c);
  }
}

// ---- scene ----

Node& World::CreateNode(std::string name, Node* parent) {
  if (parent != nullptr && &parent->GetWorld() != this) {
    log->Error("CreateNode: parent '{}' lives in another world; made a root", parent->GetName());
    parent = nullptr;
  }
  Node* target = parent != nullptr ? parent : sceneRoot.get();
  auto owned = std::unique_ptr<Node>(new Node(*this, std::move(name)));
  Node& node = *owned;
  owned->parent = target;
  owned->activeInHierarchy = target->activeInHierarchy;
  target->children.push_back(std::move(owned));
  return node;
}

// Holds lifecycle hooks back while a prefab is built, and lets them run once the
// outermost build is done, even if a builder throws (the exception still
// propagates: a broken prefab is a programming error).
class World::BuildScope {
 public:
  explicit BuildScope(World& world) : world(world) { ++world.buildDepth; }
  ~BuildScope() {
    if (--world.buildDepth > 0) return;
    std::vector<Component*> batch;
    batch.swap(world.pendingLifecycle);
    for (Component* c : batch) c->RefreshLifecycle();
  }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  World& world;
};

Node& World::Instantiate(const Prefab& prefab, Node* parent) {
  BuildScope scope(*this);
  Node& root = CreateNode(prefab.Name(), parent);
  prefab.Build(root);
  return root;
}

Node& World::Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Node* parent) {
  BuildScope scope(*this);  // the pose is part of the object its Awake sees
  Node& root = Instantiate(prefab, parent);
  root.SetPositionAndRotation(position, rotation);
  return root;
}

void World::RegisterComponent(Component& component) {
  component.registryIndex = components.size();
  components.push_back(&component);
  ++componentsMade;
  if (component.wantsUpdate) component.updateSlot = updaters.Add(component);
  if (component.wantsLateUpdate) component.lateUpdateSlot = lateUpdaters.Add(component);
}

void World::RequestLifecycle(Component& component) {
  if (buildDepth > 0) {
    pendingLifecycle.push_back(&component);
    return;
  }
  component.RefreshLifecycle();
}

void World::Destroy(Node& node) {
  if (node.destroyPending || &node == sceneRoot.get()) return;
  if (&node.GetWorld() != this) {
    log->Error("Destroy: '{}' lives in another world", node.GetName());
    return;
  }
  node.destroyPending = true;
  destroyQueue.push_back(&node);
}

void World::Destroy(Component& component) {
  if (component.IsDestroyed()) return;
  if (&component.GetWorld() != this) {
    log->Error("Destroy: component lives in another world");
    return;
  }
  component.destroyRequested = true;
  componentDestroyQueue.push_back(&component);
}

void World::AddNodeDestroyedListener(std::function<void(Node&)> listener) {
  nodeDestroyedListeners.push_back(std::move(listener));
}

void World::DestroyComponentNow(Component& c) {
  if (c.live) {
    c.live = false;
    OnLiveChanged(c);
    c.OnDisable();
  }
  if (c.awoken) c.OnDestroy();
  c.destroyed = true;
  routines->StopAllOf(c);
  singletons.Forget(c);
}

int World::DestroyTree(Node& node, std::unordered_set<const void*>& tornDownNodes) {
  // Safe to run again over the same tree: it only tears down what a hook added
  // since the last pass, and says how much that was.
  int work = 0;
  node.destroyPending = true;
  for (size_t i = 0; i < node.components.size(); ++i) {
    Component& c = *node.components[i];
    if (c.destroyed) continue;
    DestroyComponentNow(c);
    ++work;
  }
  std::vector<Node*> kids;
  for (auto& child : node.children) kids.push_back(child.get());
  for (Node* child : kids) work += DestroyTree(*child, tornDownNodes);
  if (!node.tornDown) {
    node.tornDown = true;
    ++work;
    tornDownNodes.insert(&node);
    for (auto& listener : nodeDestroyedListeners) listener(node);
    if (physics) physics->OnNodeDestroyed(node);
  }
  return work;
}

void World::FlushDestroyed() {
  // Callbacks may destroy more; repeat a bounded number of rounds.
  for (int round = 0; round < 32 && (!destroyQueue.empty() || !componentDestroyQueue.empty()); ++round) {
    std::vector<Component*> doomedComponents;
    doomedComponents.swap(componentDestroyQueue);
    for (Component* c : doomedComponents) {
      if (c->destroyed || c->node->destroyPending) continue;  // goes with its node
      DestroyComponentNow(*c);
    }

    std::vector<Node*> doomed;
    doomed.swap(destroyQueue);
    // Every node under a doomed node is doomed too: mark them first, so hooks
    // that call Destroy on them again are ignored and none can be re-parented
    // out of the tree.
    std::vector<Node*> stack;
    for (Node* top : doomed) {
      stack.push_back(top);
      while (!stack.empty()) {
        Node* current = stack.back();
        stack.pop_back();
        current->destroyPending = true;
        for (auto& child : current->children) stack.push_back(child.get());
      }
    }
    std::vector<Node*> tops;
    for (Node* n : doomed) {
      bool covered = false;
      for (const Node* p = n->parent; p != nullptr && !covered; p = p->parent) covered = p->destroyPending;
      if (!covered) tops.push_back(n);
    }
    // Hooks may add components or children to the doomed trees; pass again
    // until nothing new turns up, so everything freed below had its hooks.
    std::unordered_set<const void*> tornDownNodes;
    for (int pass = 0; pass < 8; ++pass) {
      int work = 0;
      for (Node* top : tops) work += DestroyTree(*top, tornDownNodes);
      if (work == 0) break;
    }
    // One pass over the tweens for the whole batch, before anything is freed.
    if (!tornDownNodes.empty()) tweens->KillForDestroyedNodes(tornDownNodes);

    // Forget every component about to be freed.
    auto release = [this](Component* c) {
      if (c->registryIndex < components.size() && components[c->registryIndex] == c) {
        components[c->registryIndex] = nullptr;
        compactNeeded = true;
      }
      updaters.Release(c->updateSlot);
      lateUpdaters.Release(c->lateUpdateSlot);
    };
    // Torn-down nodes are freed below with every component on them, even
    // one a hook added too late to be torn down itself.
    std::erase_if(pendingStart, [](Component* c) { return c->destroyed || c->node->tornDown; });
    std::erase_if(pendingLifecycle, [](Component* c) { return c->destroyed; });
    // Queued during this round but already torn down with their node, which is freed below.
    std::erase_if(componentDestroyQueue, [](Component* c) { return c->destroyed; });
    for (Component* c : doomedComponents) {
      if (!c->destroyed || c->node->destroyPending) continue;
      release(c);
      auto& list = c->node->components;
      std::erase_if(list, [c](const auto& owned) { return owned.get() == c; });
    }
    for (Node* top : tops) {
      stack.push_back(top);
      while (!stack.empty()) {
        Node* current = stack.back();
        stack.pop_back();
        for (auto& c : current->components) release(c.get());
        for (auto& child : current->children) stack.push_back(child.get());
      }
      std::unique_ptr<Node> owned = top->DetachFromParent();
    }
  }
  if (compactNeeded) CompactComponents();
  updaters.CompactIfSparse(&Component::updateSlot);
  lateUpdaters.CompactIfSparse(&Component::lateUpdateSlot);
}

void World::CompactComponents() {
  size_t out = 0;
  for (size_t i = 0; i < components.size(); ++i) {
    if (components[i] == nullptr) continue;
    components[i]->registryIndex = out;
    components[out++] = components[i];
  }
  components.resize(out);
  compactNeeded = false;
}

void World::VisitActiveNodes(const std::function<bool(Node&)>& visit) const {
  // Depth first in sibling order, the order the scene reads top to bottom.
  std::vector<Node*> stack;
  for (size_t i = sceneRoot->GetChildCount(); i-- > 0;) stack.push_back(sceneRoot->GetChild(i));
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    if (!current->IsActiveInHierarchy() || current->IsDestroyed()) continue;
    if (visit(*current)) return;
    for (size_t i = current->GetChildCount(); i-- > 0;) stack.push_back(current->GetChild(i));
  }
}

Node* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view path = nameOrPath.front() == '/' ? nameOrPath.substr(1) : nameOrPath;
    Node* found = sceneRoot->Find(path);
    return found != nullptr && found->IsActiveInHierarchy() && !found->IsDestroyed() ? found : nullptr;
  }
  Node* found = nullptr;
  VisitActiveNodes([&](Node& node) {
    if (node.GetName() == nameOrPath) found = &node;
    return found != nullptr;
  });
  return found;
}

std::vector<Node*> World::FindNodesWithTag(std::string_view tag) const {
  std::vector<Node*> out;
  VisitActiveNodes([&](Node& node) {
    if (node.CompareTag(tag)) out.push_back(&node);
    return false;
  });
  return out;
}

Node* World::FindWithTag(std::string_view tag) const {
  Node* found = nullptr;
  VisitActiveNodes([&](Node& node) {
    if (node.CompareTag(tag)) found = &node;
    return found != nullptr;
  });
  return found;
}

}  // namespace engine
