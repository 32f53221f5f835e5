/*
 * Manages who owns a coroutine frame and links co_await to the scheduler. Each suspending routine
 * finds its RoutineTask through its promise, then either pushes a child frame or records a wait
 * there.
 */
#include "engine/routines/Routine.h"

#include "engine/routines/RoutineScheduler.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    // The frame held so far is destroyed first, or it would leak.
    if (handle) handle.destroy();
    handle = std::exchange(other.handle, nullptr);
  }
  return *this;
}

Routine::~Routine() {
  if (handle) handle.destroy();
}

void Routine::await_suspend(Handle parent) noexcept {
  RoutineTask* task = parent.promise().task;
  Handle child = Release();
  // Set before the child first runs, because its own awaits look up the task here.
  child.promise().task = task;
  task->stack.push_back(child);
  // Tells the scheduler to run the child at once instead of treating this suspension as a wait.
  task->childPushed = true;
}

namespace {
void Wait(Routine::Handle h, RoutineWait wait, float seconds, std::function<bool()> until) {
  RoutineTask* task = h.promise().task;
  task->scheduler->BeginWait(*task, wait, seconds, std::move(until));
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept { Wait(h, RoutineWait::NextFrame, 0.0f, {}); }
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept { Wait(h, RoutineWait::EndOfFrame, 0.0f, {}); }
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept { Wait(h, RoutineWait::GameSeconds, seconds, {}); }
void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept { Wait(h, RoutineWait::RealSeconds, seconds, {}); }
void WaitUntil::await_suspend(Routine::Handle h) noexcept { Wait(h, RoutineWait::Until, 0.0f, std::move(predicate)); }

}  // namespace engine
