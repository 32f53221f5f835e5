#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Named timers for the parts of a frame, off unless someone asks (the
// benchmarks do). The World times its own phases ("physics", "update",
// "late", ...); game code wraps its hot passes in a Scope under a section id
// it registered once. When off, a Scope costs one branch.
class FrameProfiler {
 public:
  using SectionId = int;

  void SetEnabled(bool value) { enabled = value; }
  bool Enabled() const { return enabled; }

  // The id of a section name, registered on first use. Keep the id: looking
  // a name up is for set-up, not for every frame.
  SectionId Section(std::string_view name);
  void Add(SectionId id, double seconds) {
    sections[static_cast<size_t>(id)].seconds += seconds;
    sections[static_cast<size_t>(id)].calls += 1;
  }

  struct Totals {
    std::string name;
    double seconds = 0.0;
    int64_t calls = 0;
  };
  const std::vector<Totals>& Sections() const { return sections; }
  // Seconds of a section so far; 0 for a name never timed.
  double Seconds(std::string_view name) const;
  void Reset();

  class Scope {
   public:
    Scope(FrameProfiler& profiler, SectionId id) : profiler(profiler.enabled ? &profiler : nullptr), id(id) {
      if (this->profiler != nullptr) start = std::chrono::steady_clock::now();
    }
    ~Scope() {
      if (profiler != nullptr) {
        profiler->Add(id, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    FrameProfiler* profiler;
    SectionId id;
    std::chrono::steady_clock::time_point start;
  };

 private:
  bool enabled = false;
  std::vector<Totals> sections;
};

}  // namespace engine
