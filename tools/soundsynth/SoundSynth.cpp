/*
 * Synthesises the game's sound clips from noise, sines and filters and turns them into WAV bytes;
 * it also reads and measures sound files. A typical clip function draws layers from its own seeded
 * Rng, filters and shapes them in place, adds them with Mix and hands the sum to Finish, which
 * sets the peak and converts to 16 bits. WriteAll runs SynthesiseAll and EncodeWav to make the
 * files. The noise in a clip comes from one running number sequence, so adding, removing or
 * reordering draws changes what follows in that clip, and the shipped files must then be
 * regenerated.
 */
#include "tools/soundsynth/SoundSynth.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <system_error>
#include <utility>

namespace soundsynth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = kSampleRate;

using Buffer = std::vector<double>;

// xorshift64*: the same numbers on every machine, unlike the standard
// library's distributions.
class Rng {
 public:
  // A zero state would stay zero through the shifts and give nothing but zeros, so a zero seed is
  // replaced.
  explicit Rng(std::uint64_t seed) : state(seed != 0 ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  }
  // [0, 1)
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // [-1, 1)
  double Bipolar() { return 2.0 * Uniform() - 1.0; }

 private:
  std::uint64_t state;
};

std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

// Adds `event` into `out` starting at `start`; with `wrap` the tail that runs
// past the end comes round to the start, so a loop has no seam.
void Mix(Buffer& out, const Buffer& event, std::size_t start, double gain = 1.0, bool wrap = false) {
  for (std::size_t i = 0; i < event.size(); ++i) {
    std::size_t at = start + i;
    if (at >= out.size()) {
      if (!wrap) break;
      // The remainder also handles an event longer than the loop or a start past its end.
      at %= out.size();
    }
    out[at] += gain * event[i];
  }
}

// Attack, then an exponential decay with time constant `decay`.
double Envelope(double t, double attack, double decay) {
  // The attack rises in a straight line from 0 to 1. An attack of 0 skips this line for t >= 0, so
  // nothing divides by zero.
  if (t < attack) return t / attack;
  // One `decay` after the attack the level is down to 1/e, about 0.37.
  return std::exp(-(t - attack) / decay);
}

// Takes one number from the Rng per sample, so a change of length shifts all the noise drawn after
// it.
Buffer Noise(Rng& rng, double seconds) {
  Buffer out(Samples(seconds));
  for (double& v : out) v = rng.Bipolar();
  return out;
}

void LowPass(Buffer& x, double cutoff) {
  // The share of the gap to the input that the output closes per sample, between 0 and 1. A cutoff
  // of 700 Hz at 22.05 kHz gives about 0.18; a higher cutoff follows faster.
  const double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
  double y = 0.0;
  for (double& v : x) {
    y += a * (v - y);
    v = y;
  }
}

void HighPass(Buffer& x, double cutoff) {
  const double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
  double y = 0.0;
  for (double& v : x) {
    y += a * (v - y);
    v -= y;
  }
}

// A two-pole band pass around `centre` (constant peak gain).
void BandPass(Buffer& x, double centre, double q) {
  const double w = kTwoPi * centre / kRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  const double b0 = alpha / a0, b2 = -alpha / a0;
  const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (double& v : x) {
    // The x1 term is missing because its coefficient is zero in this filter.
    const double y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    // The input must be saved before v is overwritten with the output.
    x1 = v;
    y2 = y1;
    y1 = y;
    v = y;
  }
}

void Shape(Buffer& x, double attack, double decay) {
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= Envelope(static_cast<double>(i) / kRate, attack, decay);
}

// A sine whose frequency falls from `from` to `to` with time constant `glide`.
Buffer Sweep(double seconds, double from, double to, double glide, double attack, double decay) {
  Buffer out(Samples(seconds));
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = to + (from - to) * std::exp(-t / glide);
    // The phase is summed step by step because the frequency changes; sin(2 pi f t) with a moving
    // f would give the wrong pitch. Falling from 180 to 45 Hz with a glide of 0.03 s, f is about
    // 95 Hz at 0.03 s.
    phase += kTwoPi * f / kRate;
    out[i] = std::sin(phase) * Envelope(t, attack, decay);
  }
  return out;
}

// A tone from harmonic amplitudes (harmonics[k] for partial k + 1).
Buffer Tone(double seconds, double frequency, const std::vector<double>& harmonics, double attack, double decay,
            double slide = 0.0) {
  Buffer out(Samples(seconds));
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // `slide` is the share of the frequency lost by the end: 0.04 ends 4 percent lower, about 0.7
    // of a semitone.
    phase += kTwoPi * frequency * (1.0 - slide * t / seconds) / kRate;
    double v = 0.0;
    // The partials share one phase, so they stay exact multiples while the tone slides.
    for (std::size_t k = 0; k < harmonics.size(); ++k) v += harmonics[k] * std::sin(phase * static_cast<double>(k + 1));
    out[i] = v * Envelope(t, attack, decay);
  }
  return out;
}

// Equal temperament: 0 is 440 Hz, 12 is 880 Hz and 3 is C5, about 523 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Scales to the wanted peak and rounds to 16 bits.
Clip Finish(std::string id, Buffer x, double peak) {
  double highest = 0.0;
  for (double v : x) highest = std::max(highest, std::abs(v));
  // A silent buffer gets a gain of 0, which avoids dividing by zero.
  const double gain = highest > 0.0 ? peak / highest : 0.0;
  Clip clip;
  clip.id = std::move(id);
  clip.samples.reserve(x.size());
  for (double v : x) {
    // A peak of DbToGain(-6.0) = 0.501 comes out as 16422. The clamp matters only when a caller
    // asks for a peak above 1.
    const double s = std::clamp(std::round(v * gain * 32767.0), -32768.0, 32767.0);
    clip.samples.push_back(static_cast<std::int16_t>(s));
  }
  return clip;
}

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// ---- the clips ----

// One gunshot: a sharp crack, a noisy body, a low thump and a short tail.
Buffer Shot(Rng& rng, double seconds, double crackDecay, double bodyCutoff, double bodyDecay, double thumpFrom,
            double thumpDecay, double tailDecay) {
  Buffer crack = Noise(rng, seconds);
  HighPass(crack, 2500.0);
  Shape(crack, 0.0005, crackDecay);
  Buffer body = Noise(rng, seconds);
  LowPass(body, bodyCutoff);
  Shape(body, 0.001, bodyDecay);
  Buffer thump = Sweep(seconds, thumpFrom, 45.0, 0.03, 0.001, thumpDecay);
  Buffer tail = Noise(rng, seconds);
  LowPass(tail, 700.0);
  Shape(tail, 0.01, tailDecay);
  Buffer out(Samples(seconds), 0.0);
  Mix(out, crack, 0, 0.9);
  Mix(out, body, 0, 1.6);
  Mix(out, thump, 0, 0.7);
  Mix(out, tail, 0, 0.5);
  // Fade the last few milliseconds so a cut-off never clicks.
  const std::size_t fade = Samples(0.01);
  // i = 0 is the last sample, which becomes exactly zero; the gain climbs going back from the end.
  for (std::size_t i = 0; i < fade && i < out.size(); ++i) out[out.size() - 1 - i] *= static_cast<double>(i) / fade;
  return out;
}

Clip Rifle() {
  Rng rng(0x51F1E);
  // Against the pistol: longer, a duller body (2200 against 3200 Hz), a deeper thump (180 against
  // 230 Hz) and slower decays.
  return Finish("SOUND_RIFLE", Shot(rng, 0.22, 0.010, 2200.0, 0.040, 180.0, 0.050, 0.080), DbToGain(-12.0));
}

Clip Pistol() {
  Rng rng(0x915701);
  return Finish("SOUND_PISTOL", Shot(rng, 0.18, 0.007, 3200.0, 0.028, 230.0, 0.035, 0.060), DbToGain(-12.5));
}

Clip Crossbow() {
  Rng rng(0xC205B0);
  const double seconds = 0.3;
  // The string: partials of 196 Hz, the higher ones dying sooner.
  Buffer string(Samples(seconds), 0.0);
  for (int k = 1; k <= 8; ++k) {
    // Each partial gets its own Tone because a single Tone has one envelope for its whole harmonic
    // list. Partial 8 is 1568 Hz, with a decay of 0.015 s and a gain of 0.1.
    Buffer partial = Tone(seconds, 196.0 * k, {1.0}, 0.001, 0.12 / k, 0.02);
    Mix(string, partial, 0, 0.8 / k);
  }
  // The bolt leaving: a short band of noise.
  Buffer whoosh = Noise(rng, seconds);
  BandPass(whoosh, 1400.0, 1.2);
  Shape(whoosh, 0.004, 0.05);
  Buffer click = Noise(rng, 0.01);
  HighPass(click, 3000.0);
  Shape(click, 0.0003, 0.002);
  Buffer out(Samples(seconds), 0.0);
  Mix(out, string, 0, 1.0);
  Mix(out, whoosh, 0, 1.4);
  Mix(out, click, 0, 0.6);
  return Finish("SOUND_CROSSBOW", std::move(out), DbToGain(-11.0));
}

Clip Boom() {
  Rng rng(0xB00B5);
  const double seconds = 1.0;
  const std::size_t n = Samples(seconds);
  // Noise whose brightness falls as the blast dies away.
  Buffer rumble = Noise(rng, seconds);
  double y = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // LowPass keeps one cutoff for a whole buffer, so the filter is written out here with one that
    // moves: 2980 Hz at the start, about 1210 Hz after 0.08 s, then on towards 180 Hz.
    const double cutoff = 180.0 + 2800.0 * std::exp(-t / 0.08);
    const double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
    y += a * (rumble[i] - y);
    rumble[i] = y * Envelope(t, 0.002, 0.28);
  }
  Buffer low = Sweep(seconds, 95.0, 32.0, 0.15, 0.003, 0.35);
  // Debris: sparse crackles in the first moments.
  Buffer crackle(n, 0.0);
  for (int i = 0; i < 40; ++i) {
    // Multiplying two uniform numbers favours small results: pops start between 0.02 and 0.37 s,
    // at about 0.11 s on average.
    const double t = 0.02 + 0.35 * rng.Uniform() * rng.Uniform();
    Buffer pop = Noise(rng, 0.012);
    HighPass(pop, 1500.0);
    Shape(pop, 0.0005, 0.002);
    Mix(crackle, pop, Samples(t), rng.Range(0.2, 0.6) * std::exp(-t / 0.2));
  }
  Buffer out(n, 0.0);
  Mix(out, rumble, 0, 2.2);
  Mix(out, low, 0, 1.0);
  Mix(out, crackle, 0, 0.5);
  // Soft limiting: quiet parts grow by nearly 1.5 while peaks are pressed towards 1, so the blast
  // is denser at the same final peak.
  for (double& v : out) v = std::tanh(1.5 * v);
  const std::size_t fade = Samples(0.05);
  for (std::size_t i = 0; i < fade; ++i) out[n - 1 - i] *= static_cast<double>(i) / fade;
  return Finish("SOUND_BOOM", std::move(out), DbToGain(-6.0));
}

Clip ButtonClick() {
  Rng rng(0xC11C);
  const double seconds = 0.06;
  Buffer out(Samples(seconds), 0.0);
  Mix(out, Tone(seconds, 1760.0, {1.0}, 0.0005, 0.008), 0, 1.0);
  Mix(out, Tone(seconds, 880.0, {1.0}, 0.0005, 0.015), 0, 0.5);
  Buffer tick = Noise(rng, seconds);
  HighPass(tick, 4000.0);
  Shape(tick, 0.0002, 0.002);
  Mix(out, tick, 0, 0.4);
  return Finish("BTN_CLICK", std::move(out), DbToGain(-8.0));
}

// `variant` must be 0, 1 or 2, since it indexes the tables unchecked; the clip's name counts from
// 1. It also changes the seed, so each hit has its own noise.
Clip BodyHit(int variant) {
  Rng rng(0xB0D1 + static_cast<std::uint64_t>(variant));
  const double seconds = 0.15;
  const std::array<double, 3> cutoffs = {450.0, 650.0, 900.0};
  const std::array<double, 3> pitches = {150.0, 175.0, 200.0};
  Buffer thud = Noise(rng, seconds);
  LowPass(thud, cutoffs[static_cast<std::size_t>(variant)]);
  Shape(thud, 0.001, 0.035);
  Buffer slap = Noise(rng, seconds);
  HighPass(slap, 2000.0);
  Shape(slap, 0.0003, 0.006);
  Buffer out(Samples(seconds), 0.0);
  Mix(out, thud, 0, 2.0);
  Mix(out, Sweep(seconds, pitches[static_cast<std::size_t>(variant)], 60.0, 0.02, 0.001, 0.05), 0, 0.8);
  Mix(out, slap, 0, 0.5);
  return Finish("BODYHIT_" + std::to_string(variant + 1), std::move(out), DbToGain(-7.0));
}

Clip CrowdUp() {
  // C5 E5 G5 C6, a bright rising chime.
  const std::array<int, 4> notes = {3, 7, 10, 15};
  const double seconds = 0.5;
  Buffer out(Samples(seconds), 0.0);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const double start = 0.07 * static_cast<double>(i);
    const double decay = i + 1 == notes.size() ? 0.16 : 0.09;
    Mix(out, Tone(seconds - start, Note(notes[i]), {1.0, 0.35, 0.12}, 0.003, decay), Samples(start), 1.0);
  }
  const std::size_t fade = Samples(0.03);
  for (std::size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<double>(i) / fade;
  return Finish("SOUND_CROWDUP", std::move(out), DbToGain(-6.0));
}

Clip CrowdDown() {
  // G4 Eb4 C4, softer and sliding down.
  const std::array<int, 3> notes = {-2, -6, -9};
  const double seconds = 0.55;
  Buffer out(Samples(seconds), 0.0);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const double start = 0.1 * static_cast<double>(i);
    const double decay = i + 1 == notes.size() ? 0.18 : 0.1;
    // Only the odd partials 1, 3 and 5 sound, which gives a hollower tone than the rising chime,
    // and the 0.04 slide bends each note down.
    Mix(out, Tone(seconds - start, Note(notes[i]), {1.0, 0.0, 0.11, 0.0, 0.04}, 0.004, decay, 0.04),
        Samples(start), 1.0);
  }
  const std::size_t fade = Samples(0.03);
  for (std::size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<double>(i) / fade;
  return Finish("SOUND_CROWDDOWN", std::move(out), DbToGain(-6.0));
}

Clip Applause() {
  Rng rng(0xA99A05E);
  const double seconds = 1.8;
  const std::size_t n = Samples(seconds);
  Buffer out(n, 0.0);
  // Claps come thick and fast, then thin out: density follows a swell.
  double t = 0.0;
  while (t < seconds - 0.02) {
    // Rises over 0.15 s, holds 1 until 1.0 s, then dies away: about 0.37 at 1.3 s.
    const double swell = std::min(1.0, t / 0.15) * (t < 1.0 ? 1.0 : std::exp(-(t - 1.0) / 0.3));
    Buffer clap = Noise(rng, 0.04);
    BandPass(clap, rng.Range(900.0, 2600.0), 1.4);
    Shape(clap, 0.0008, rng.Range(0.005, 0.011));
    Mix(out, clap, Samples(t), rng.Range(0.4, 1.0) * (0.3 + 0.7 * swell));
    const double rate = 10.0 + 70.0 * swell;  // claps per second
    // Random gaps with an average of 1 / rate, so 12.5 ms at full swell and 100 ms where the swell
    // is 0. 1 - Uniform() is above 0, which keeps the logarithm finite.
    t += -std::log(1.0 - rng.Uniform()) / rate;
  }
  Buffer bed = Noise(rng, seconds);
  BandPass(bed, 1500.0, 0.7);
  for (std::size_t i = 0; i < n; ++i) {
    const double s = static_cast<double>(i) / kRate;
    bed[i] *= std::min(1.0, s / 0.15) * (s < 1.0 ? 1.0 : std::exp(-(s - 1.0) / 0.3));
  }
  Mix(out, bed, 0, 0.08);
  const std::size_t fade = Samples(0.1);
  for (std::size_t i = 0; i < fade; ++i) out[n - 1 - i] *= static_cast<double>(i) / fade;
  return Finish("APPCLAUSE", std::move(out), DbToGain(-4.0));
}

Clip Running() {
  Rng rng(0x2A11);
  // Two strides of a marching crowd; a seamless loop.
  const double stride = 0.35;
  Buffer out(Samples(2.0 * stride), 0.0);
  for (int step = 0; step < 2; ++step) {
    for (int foot = 0; foot < 6; ++foot) {
      // Six feet land within 30 ms either side of the beat, so the step sounds like a crowd and
      // not like one walker.
      const double t = step * stride + rng.Range(-0.03, 0.03);
      Buffer thump = Noise(rng, 0.12);
      LowPass(thump, rng.Range(450.0, 750.0));
      Shape(thump, 0.002, 0.025);
      Buffer crunch = Noise(rng, 0.06);
      BandPass(crunch, rng.Range(2000.0, 3200.0), 1.0);
      Shape(crunch, 0.001, 0.012);
      Buffer event(Samples(0.12), 0.0);
      Mix(event, thump, 0, 2.0);
      Mix(event, crunch, 0, 0.35);
      Mix(event, Sweep(0.12, 90.0, 55.0, 0.02, 0.002, 0.03), 0, 0.5);
      // A foot before the loop's start belongs at its end: -0.02 s becomes 0.68 s in the 0.7 s
      // loop. A negative time must not reach Samples, whose result is unsigned.
      const double at = t < 0.0 ? t + 2.0 * stride : t;
      Mix(out, event, Samples(at), rng.Range(0.6, 1.0), true);
    }
  }
  return Finish("RUNNING_CLIP", std::move(out), DbToGain(-10.0));
}

// Many guns at once, as a seamless loop of `seconds`.
Clip Volley(std::string id, std::uint64_t seed, double seconds, double shotsPerSecond, bool bright) {
  Rng rng(seed);
  Buffer out(Samples(seconds), 0.0);
  const int shots = static_cast<int>(std::lround(seconds * shotsPerSecond));
  for (int i = 0; i < shots; ++i) {
    // Evenly spread with jitter, so no gap or pile-up repeats every loop.
    const double t = (i + rng.Range(0.0, 0.8)) * seconds / shots;
    const Buffer shot = bright ? Shot(rng, 0.16, 0.006, rng.Range(2600.0, 3600.0), 0.025, 230.0, 0.03, 0.05)
                               : Shot(rng, 0.2, 0.009, rng.Range(1800.0, 2600.0), 0.035, 180.0, 0.045, 0.07);
    Mix(out, shot, Samples(t), rng.Range(0.5, 1.0), true);
  }
  return Finish(std::move(id), std::move(out), DbToGain(-5.0));
}

Clip Music() {
  // Eight beats at 140 bpm: C, Am, F, G for two beats each. A beat is exactly
  // 9450 samples at 22.05 kHz, so the loop is whole.
  const double beat = 60.0 / 140.0;
  Rng rng(0x3A5C);
  Buffer out(Samples(8.0 * beat), 0.0);
  const std::array<std::array<int, 3>, 4> chords = {{{-9, -5, -2}, {-12, -9, -5}, {-4, 0, 3}, {-2, 2, 5}}};
  const std::array<int, 4> roots = {-33, -36, -40, -38};  // C2, A1, F1, G1 (played an octave up below)
  for (int b = 0; b < 8; ++b) {
    const double t = b * beat;
    // Integer division gives beats 0 and 1 the first chord, and so on up to 6 and 7 with the
    // fourth.
    const auto chord = static_cast<std::size_t>(b / 2);
    // Kick on every beat, snare on the off-beats of the bar.
    Mix(out, Sweep(0.3, 130.0, 48.0, 0.03, 0.002, 0.12), Samples(t), 0.9, true);
    if (b % 2 == 1) {
      Buffer snare = Noise(rng, 0.2);
      BandPass(snare, 1800.0, 0.8);
      Shape(snare, 0.001, 0.06);
      Mix(out, snare, Samples(t), 0.9, true);
      Mix(out, Tone(0.15, 190.0, {1.0}, 0.001, 0.04), Samples(t), 0.3, true);
    }
    // Hi-hats on the eighths between beats.
    Buffer hat = Noise(rng, 0.06);
    HighPass(hat, 6000.0);
    Shape(hat, 0.0005, 0.015);
    Mix(out, hat, Samples(t + beat / 2.0), 0.35, true);
    // Bass in eighths, root and octave.
    for (int e = 0; e < 2; ++e) {
      const double f = Note(roots[chord] + 12 + 12 * e);
      Mix(out, Tone(beat / 2.0, f, {1.0, 0.25, 0.1}, 0.004, 0.12), Samples(t + e * beat / 2.0), 0.45, true);
    }
    // Arpeggio in sixteenths over the chord, an octave up.
    for (int s = 0; s < 4; ++s) {
      const std::array<int, 4> order = {0, 1, 2, 1};
      const double f = Note(chords[chord][static_cast<std::size_t>(order[static_cast<std::size_t>(s)])] + 12);
      // A note lasts half a beat but the next comes after a quarter, so neighbours overlap.
      Mix(out, Tone(beat / 2.0, f, {1.0, 0.0, 0.3, 0.0, 0.12}, 0.004, 0.07), Samples(t + s * beat / 4.0), 0.16,
          true);
    }
  }
  // A soft pad holding each chord.
  for (std::size_t c = 0; c < chords.size(); ++c) {
    for (int note : chords[c]) {
      // A decay of 10 s is nearly flat over the 0.86 s chord; the release below brings the pad to
      // zero before the next chord.
      Buffer pad = Tone(2.0 * beat, Note(note), {1.0, 0.2}, 0.08, 10.0);
      const std::size_t release = Samples(0.1);
      for (std::size_t i = 0; i < release; ++i) pad[pad.size() - 1 - i] *= static_cast<double>(i) / release;
      Mix(out, pad, Samples(static_cast<double>(c) * 2.0 * beat), 0.07, true);
    }
  }
  // The catalogue plays music at a tenth of full volume: a gentle saturation
  // keeps it dense enough to be heard under the effects.
  double highest = 0.0;
  for (double v : out) highest = std::max(highest, std::abs(v));
  // Dividing by the peak makes the drive independent of the mix level: the loudest sample gives
  // tanh(2.5) = 0.99, one a tenth as loud 0.24.
  for (double& v : out) v = std::tanh(2.5 * v / highest);
  return Finish("BG_SOUND", std::move(out), DbToGain(-1.0));
}

// Low byte first, whatever the machine's own order: 22050 is written as 22 56 00 00 in hex.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

// No clip shares an Rng with another, so the order here does not affect how they sound.
std::vector<Clip> SynthesiseAll() {
  std::vector<Clip> clips;
  clips.push_back(Music());
  clips.push_back(ButtonClick());
  clips.push_back(Running());
  clips.push_back(BodyHit(0));
  clips.push_back(BodyHit(1));
  clips.push_back(BodyHit(2));
  clips.push_back(Applause());
  clips.push_back(Rifle());
  clips.push_back(Pistol());
  clips.push_back(Crossbow());
  clips.push_back(Boom());
  clips.push_back(CrowdUp());
  clips.push_back(CrowdDown());
  clips.push_back(Volley("LONG_SHOOT_SOUND", 0x7011E1, 0.6, 18.0, false));
  clips.push_back(Volley("LONG_SHOOT_SOUND2", 0x7011E2, 0.75, 16.0, true));
  return clips;
}

std::string EncodeWav(const Clip& clip) {
  const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The size leaves out the first 8 bytes. Six samples make 12 data bytes, so 48 here and a file
  // of 56 bytes.
  PutU32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);  // integer PCM
  PutU16(out, 1);  // mono
  PutU32(out, static_cast<std::uint32_t>(clip.sampleRate));
  PutU32(out, static_cast<std::uint32_t>(clip.sampleRate) * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  out += "data";
  PutU32(out, dataBytes);
  // The cast keeps the two's complement bits: -1000 is 0xFC18, written as 18 FC.
  for (std::int16_t s : clip.samples) PutU16(out, static_cast<std::uint16_t>(s));
  return out;
}

// Stops at the first failure with `error` set; clips written before it stay in the folder.
bool WriteAll(const std::filesystem::path& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  for (const Clip& clip : SynthesiseAll()) {
    const auto path = folder / (clip.id + ".wav");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = EncodeWav(clip);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

Loudness Measure(const std::vector<float>& samples, int channels, int sampleRate) {
  Loudness result;
  result.channels = channels;
  result.sampleRate = sampleRate;
  result.frames = channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
  double peak = 0.0;
  double sum = 0.0;
  for (float s : samples) {
    const double v = std::abs(static_cast<double>(s));
    peak = std::max(peak, v);
    sum += v * v;
    // 32767 from a 16-bit file reads as 32767 / 32768, so the limit sits there and both ends of
    // the range count as clipped.
    if (v >= 32767.0 / 32768.0) ++result.clippedSamples;
  }
  // Silence leaves the default level in place, as the logarithm of zero is minus infinity.
  if (peak > 0.0) result.peakDbfs = 20.0 * std::log10(peak);
  if (!samples.empty() && sum > 0.0) result.rmsDbfs = 10.0 * std::log10(sum / static_cast<double>(samples.size()));
  return result;
}

// On failure `error` is set and `channels` and `sampleRate` keep their old values. On success the
// samples are interleaved.
std::optional<std::vector<float>> ReadSamples(const std::filesystem::path& file, int& channels, int& sampleRate,
                                              std::string& error) {
  // libsndfile wants the format field zeroed before it opens a file for reading.
  SF_INFO info{};
  SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
  if (handle == nullptr) {
    error = "cannot open " + file.string() + ": " + sf_strerror(nullptr);
    return std::nullopt;
  }
  channels = info.channels;
  sampleRate = info.samplerate;
  std::vector<float> samples;
  std::vector<float> chunk(4096 * static_cast<std::size_t>(std::max(1, info.channels)));
  for (;;) {
    const sf_count_t frames = sf_readf_float(handle, chunk.data(), 4096);
    if (frames <= 0) break;
    // sf_readf_float counts frames, so the count is multiplied by the channels to get samples.
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * info.channels);
  }
  sf_close(handle);
  return samples;
}

std::optional<Loudness> MeasureFile(const std::filesystem::path& file, std::string& error) {
  int channels = 0;
  int sampleRate = 0;
  auto samples = ReadSamples(file, channels, sampleRate, error);
  if (!samples) return std::nullopt;
  return Measure(*samples, channels, sampleRate);
}

}  // namespace soundsynth
