#include "engine/routines/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/log/Logger.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {
// Fixed steps add up to 0.9999999 rather than 1; a wait of whole seconds must
// still end on the frame where the clock reaches it.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineScheduler::RoutineScheduler(const Time& time, Logger& log) : time(time), log(log) {}

RoutineScheduler::~RoutineScheduler() {
  for (auto& task : tasks) DestroyFrames(*task);
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  auto task = std::make_unique<RoutineTask>();
  task->id = nextId++;
  task->scheduler = this;
  task->owner = &owner;
  ++owner.runningRoutines;
  handle.promise().task = task.get();
  task->stack.push_back(handle);
  RoutineTask& ref = *task;
  tasks.push_back(std::move(task));
  // Like the engines we learn from, a routine runs at once up to its first wait.
  Run(ref);
  RoutineHandle result{ref.id};
  if (resumeDepth == 0) RemoveFinished();
  return result;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& task : tasks) {
    if (task->id == handle.id && !task->stopped) {
      MarkStopped(*task);
      if (!task->running) DestroyFrames(*task);
    }
  }
}

void RoutineScheduler::StopAllOf(const Component& owner) {
  // Called whenever a component is deactivated or destroyed (every pool
  // despawn): most own no routine, so skip the walk for them.
  if (owner.runningRoutines == 0) return;
  for (auto& task : tasks) {
    if (task->owner == &owner && !task->stopped) {
      MarkStopped(*task);
      if (!task->running) DestroyFrames(*task);
    }
  }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return std::any_of(tasks.begin(), tasks.end(),
                     [&](const auto& task) { return task->id == handle.id && !task->stopped; });
}

size_t RoutineScheduler::RunningCount() const {
  return static_cast<size_t>(
      std::count_if(tasks.begin(), tasks.end(), [](const auto& task) { return !task->stopped; }));
}

void RoutineScheduler::BeginWait(RoutineTask& task, RoutineWait wait, float seconds,
                                 std::function<bool()> until) {
  task.wait = wait;
  task.waitFrame = time.frameCount;
  task.until = std::move(until);
  if (wait == RoutineWait::GameSeconds) task.resumeAt = time.time + seconds;
  if (wait == RoutineWait::RealSeconds) task.resumeAt = time.realtimeSinceStartup + seconds;
}

bool RoutineScheduler::IsDue(RoutineTask& task) {
  // Every wait but end-of-frame lasts at least until the next frame.
  if (time.frameCount <= task.waitFrame) return false;
  switch (task.wait) {
    case RoutineWait::NextFrame:
      return true;
    case RoutineWait::GameSeconds:
      return time.time + kTimeEpsilon >= task.resumeAt;
    case RoutineWait::RealSeconds:
      return time.realtimeSinceStartup + kTimeEpsilon >= task.resumeAt;
    case RoutineWait::Until: {
      if (!task.until) return true;
      // The predicate may stop this very routine; keep its frames alive until it returns.
      task.running = true;
      const bool due = task.until();
      task.running = false;
      if (task.stopped) {
        DestroyFrames(task);
        return false;
      }
      return due;
    }
    case RoutineWait::EndOfFrame:
    case RoutineWait::None:
      return false;
  }
  return false;
}

void RoutineScheduler::Run(RoutineTask& task) {
  task.running = true;
  ++resumeDepth;
  while (!task.stopped && !task.stack.empty()) {
    Routine::Handle top = task.stack.back();
    task.wait = RoutineWait::None;
    task.childPushed = false;
    top.resume();
    if (task.stopped) break;
    if (top.done()) {
      std::exception_ptr error = top.promise().error;
      top.destroy();
      task.stack.pop_back();
      if (error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          log.Error("Routine stopped by an exception: {}", e.what());
        } catch (...) {
          log.Error("Routine stopped by an unknown exception");
        }
        MarkStopped(task);
        break;
      }
      continue;  // resume the routine that awaited this one
    }
    if (task.childPushed) continue;  // start the awaited child now
    break;                           // waiting
  }
  --resumeDepth;
  task.running = false;
  if (task.stack.empty()) MarkStopped(task);
  if (task.stopped) DestroyFrames(task);
}

void RoutineScheduler::ResumeFrame() {
  // Routines started during this pass begin waiting now and are not resumed again.
  const size_t count = tasks.size();
  ++resumeDepth;  // predicates may start routines; the list must not shrink under us
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& task = *tasks[i];
    if (task.stopped || task.wait == RoutineWait::EndOfFrame) continue;
    if (IsDue(task)) Run(task);
  }
  --resumeDepth;
  RemoveFinished();
}

void RoutineScheduler::ResumeEndOfFrame() {
  const size_t count = tasks.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& task = *tasks[i];
    if (!task.stopped && task.wait == RoutineWait::EndOfFrame) Run(task);
  }
  RemoveFinished();
}

void RoutineScheduler::MarkStopped(RoutineTask& task) {
  if (task.stopped) return;
  task.stopped = true;
  --task.owner->runningRoutines;
}

void RoutineScheduler::DestroyFrames(RoutineTask& task) {
  // Innermost first, the order their locals were made in reverse.
  while (!task.stack.empty()) {
    task.stack.back().destroy();
    task.stack.pop_back();
  }
  task.until = nullptr;
}

void RoutineScheduler::RemoveFinished() {
  if (resumeDepth > 0) return;
  std::erase_if(tasks, [](const auto& task) { return task->stopped && !task->running; });
}

}  // namespace engine
