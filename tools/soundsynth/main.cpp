// mf-soundsynth OUTDIR: writes the game's fifteen clips as <id>.wav into OUTDIR.
// Regenerate the shipped set with: mf-soundsynth content/sounds
#include "tools/soundsynth/SoundSynth.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!soundsynth::WriteAll(argv[1], error)) {
    std::fprintf(stderr, "mf-soundsynth: %s\n", error.c_str());
    return 1;
  }
  for (const auto& clip : soundsynth::SynthesiseAll()) {
    std::string measureError;
    const auto loudness = soundsynth::MeasureFile(std::string(argv[1]) + "/" + clip.id + ".wav", measureError);
    if (!loudness) continue;
    std::printf("%-18s %6.3f s  peak %6.1f dBFS  rms %6.1f dBFS\n", clip.id.c_str(),
                static_cast<double>(loudness->frames) / loudness->sampleRate, loudness->peakDbfs, loudness->rmsDbfs);
  }
  return 0;
}
