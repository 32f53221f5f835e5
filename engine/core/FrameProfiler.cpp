/*
 * Sums time and calls per named section; a section's id is its index in the vector, so entries are
 * appended and never removed.
 */
#include "engine/core/FrameProfiler.h"

namespace engine {

FrameProfiler::SectionId FrameProfiler::Section(std::string_view name) {
  for (size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].name == name) return static_cast<SectionId>(i);
  }
  sections.push_back({std::string(name), 0.0, 0});
  return static_cast<SectionId>(sections.size() - 1);
}

double FrameProfiler::Seconds(std::string_view name) const {
  for (const Totals& section : sections) {
    if (section.name == name) return section.seconds;
  }
  return 0.0;
}

void FrameProfiler::Reset() {
  // Names stay in place, so ids that callers hold remain valid.
  for (Totals& section : sections) {
    section.seconds = 0.0;
    section.calls = 0;
  }
}

}  // namespace engine
