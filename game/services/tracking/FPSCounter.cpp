/*
 * Measures frame rates with a routine that adds up frame times, and formats or reports the
 * results. StartCounting launches the routine, which looks at state each frame: pausing makes it
 * skip samples, stopping makes it end. The rates it writes are what LogEvent sends to analytics
 * and what DebugText shows through Update.
 */
#include "game/services/tracking/FPSCounter.h"

#include "engine/ui/Text.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/util/DeviceProfile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

void FPSCounter::Awake() {
  SceneSingleton::Awake();
  if (IsDuplicate()) return;
  // Device info given before waking is kept; the machine is read only when there is none.
  if (!deviceSet) SetDeviceInfo(platform::DeviceInfo::Read());
}

void FPSCounter::SetDeviceInfo(platform::DeviceInfo info) {
  device = std::move(info);
  deviceSet = true;
  TotalMemory = device.systemMemoryMB;
}

void FPSCounter::StartCounting() {
  state = State::Started;
  // Both bounds start beyond any real rate, so the first full window replaces them.
  MinFPS = 2147483648.0f;
  MaxFPS = -2147483648.0f;
  // An earlier routine may still be running, and two would write the same rates.
  StopRoutine(measuring);
  measuring = StartRoutine(Measure());
}

engine::Routine FPSCounter::Measure() {
  co_await engine::WaitSeconds{1.0f};
  int frames = 0;
  double total = 0.0;
  int windowFrames = 0;
  double windowTime = 0.0;
  while (state != State::Stoped) {
    if (state == State::Started) {
      // Real frame time, so a slowed or paused game clock does not bend the rate.
      const double frame = GetWorld().GetTime().unscaledDeltaTime;
      ++frames;
      total += frame;
      if (total > 0.0) AvgFPS = static_cast<float>(frames / total);
      ++windowFrames;
      windowTime += frame;
      // The window is divided by the time really gathered, not by 1: four frames of 0.3 s close it
      // at 1.2 s and give 4 / 1.2 = 3.33 FPS. Paused frames add neither count nor time, so a
      // window can span a pause.
      if (windowTime >= 1.0) {
        LastSecondFPS = static_cast<float>(windowFrames / windowTime);
        MinFPS = std::min(MinFPS, LastSecondFPS);
        MaxFPS = std::max(MaxFPS, LastSecondFPS);
        windowFrames = 0;
        windowTime = 0.0;
      }
    }
    co_await engine::NextFrame{};
  }
}

void FPSCounter::StopCounting(bool logEvent) {
  state = State::Stoped;
  if (logEvent) LogEvent();
}

void FPSCounter::PauseCounting() { state = State::Paused; }

void FPSCounter::ResumeCounting() {
  // Right after StopCounting this does nothing, since the routine is about to end.
  if (state == State::Paused) state = State::Started;
}

void FPSCounter::LogEvent() {
  auto* hub = Corvane::Utils::AnalyticService::Instance(GetWorld());
  if (hub == nullptr) return;
  hub->LogEvent(Corvane::Utils::GameTrackingGlobalConst::GAMEPLAY_FPS,
                Corvane::Utils::AnalyticParams{{"highest", MaxFPS},
                                               {"lowest", MinFPS},
                                               {"avg", AvgFPS},
                                               {"device_name", device.model},
                                               {"profile_range", std::string(ProfileRangeName(DeviceProfile::GetDeviceProfile()))}},
                Corvane::Utils::ANALYTIC_MODULE::FIREBASE);
}

std::string FPSCounter::DebugText() const {
  return fmt::format("Min: {0}\n", MinFPS) + fmt::format("Max: {0}\n", MaxFPS) + fmt::format("Avg: {0}\n", AvgFPS) +
         fmt::format("Current: {0}\n", LastSecondFPS) + fmt::format("TotalMemory: {0}MB\n", TotalMemory) +
         fmt::format("Current profile : {0}", ProfileRangeName(DeviceProfile::GetDeviceProfile()));
}

void FPSCounter::Update() {
  if (!enableDebug || debugLabel == nullptr) return;
  debugLabel->color = {0.0f, 0.0f, 0.0f, 1.0f};
  debugLabel->text = DebugText();
}

std::string FPSCounter::FormatSize(double bytes) {
  static constexpr const char* kSuffixes[] = {"Bytes", "KB", "MB", "GB", "TB", "PB"};
  constexpr int kLast = static_cast<int>(std::size(kSuffixes)) - 1;
  int counter = 0;
  double number = bytes;
  // Rounded half to even, so 512 bytes stay bytes and 513 become 0.501KB.
  while (counter < kLast && std::nearbyint(number / 1024.0) >= 1.0) {
    // 1536 gives 1.5, which rounds to 2, so it becomes 1.500KB. The last suffix ends the loop, so
    // bigger sizes stay in PB.
    number /= 1024.0;
    ++counter;
  }
  // Three decimals with thousands grouped, as the size text has always read.
  std::string digits = fmt::format("{:.3f}", number);
  const auto point = digits.find('.');
  const size_t signEnd = digits.front() == '-' ? 1 : 0;
  // Walks left from the decimal point, so an inserted comma never shifts a place still to come.
  // For -1234567 the commas go in at 5 and then 2, giving -1,234,567.000; signEnd prevents one
  // right after the minus.
  for (auto at = static_cast<std::ptrdiff_t>(point) - 3; at > static_cast<std::ptrdiff_t>(signEnd); at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits + kSuffixes[counter];
}

}  // namespace game
