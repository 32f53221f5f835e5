#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/routines/Routine.h"
#include "platform/benchmark/HardwareBenchmark.h"

#include <cstdint>
#include <string>

namespace engine {
class Text;
}

namespace game {

// Measures the frame rate while a level is played and reports it as
// "gameplay_fps". Samples start 1 s after StartCounting; each full second of
// frames gives one LastSecondFPS that moves MinFPS and MaxFPS.
class FPSCounter : public engine::SceneSingleton<FPSCounter> {
 public:
  enum class State { Started = 0, Paused = 1, Stoped = 2 };

  float MinFPS = 0.0f;
  float MaxFPS = 0.0f;
  float AvgFPS = 0.0f;
  float LastSecondFPS = 0.0f;
  int TotalMemory = 0;  // MB
  int64_t AllocatedMemory = 0;
  bool enableDebug = false;
  State state = State::Stoped;
  // Shows the debug lines while enableDebug is on (not owned; may be absent).
  engine::Text* debugLabel = nullptr;

  // What the device reports about itself; read from the machine when woken.
  void SetDeviceInfo(platform::DeviceInfo info);
  const platform::DeviceInfo& Device() const { return device; }

  void StartCounting();
  void StopCounting(bool logEvent);
  void PauseCounting();
  void ResumeCounting();
  void SetDebuggable(bool value) { enableDebug = value; }
  void LogEvent();
  std::string DebugText() const;

  static std::string FormatSize(double bytes);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Routine Measure();

  platform::DeviceInfo device;
  bool deviceSet = false;
  engine::RoutineHandle measuring;
};

}  // namespace game
