#pragma once

#include "engine/routines/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;
class Logger;
class RoutineScheduler;
struct Time;

enum class RoutineWait : uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until };

// One started routine: a stack of coroutine frames (a routine awaiting another
// pushes the child) and what the top frame is waiting for.
class RoutineScheduler;

struct RoutineTask {
  uint64_t id = 0;
  RoutineScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  std::vector<Routine::Handle> stack;
  RoutineWait wait = RoutineWait::None;
  int64_t waitFrame = 0;      // frame in which the wait began
  double resumeAt = 0.0;      // game or real seconds, for the timed waits
  std::function<bool()> until;
  bool childPushed = false;
  bool stopped = false;
  bool running = false;
};

// Runs every routine of one World. The World resumes waiting routines at frame
// step 4 and end-of-frame routines at step 8.
class RoutineScheduler {
 public:
  RoutineScheduler(const Time& time, Logger& log);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAllOf(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  size_t RunningCount() const;

  void ResumeFrame();       // step 4
  void ResumeEndOfFrame();  // step 8

  // Called by the awaitables while a routine suspends.
  void BeginWait(RoutineTask& task, RoutineWait wait, float seconds, std::function<bool()> until);

 private:
  void Run(RoutineTask& task);
  bool IsDue(RoutineTask& task);
  void MarkStopped(RoutineTask& task);
  void DestroyFrames(RoutineTask& task);
  void RemoveFinished();

  const Time& time;
  Logger& log;
  std::vector<std::unique_ptr<RoutineTask>> tasks;
  uint64_t nextId = 1;
  int resumeDepth = 0;
};

}  // namespace engine
