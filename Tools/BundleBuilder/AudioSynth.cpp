/*
 * Generates mono float samples for the synthesised AudioClip sounds. IsSynthesisedSound only looks
 * for one of the four kind keys. SynthesiseSound then picks the kind, reads its parameters with
 * defaults and range checks, and computes one sample per frame. Each sample is amplitude times a
 * waveform in -1..1 times an exponential decay envelope.
 */
#include "Tools/BundleBuilder/AudioSynth.h"

#include <cmath>
#include <cstdint>

namespace synth {

constexpr double kTwoPi = 2 * 3.14159265358979323846;
constexpr size_t kMaxChordNotes = 8;
constexpr const char* kKinds[] = {"blip", "chime", "noise", "chord"};

// Follows the same rule as the asset reader: an absent key keeps the default, and a present key
// must be a number in low..high.
bool Number(const OrderedJson& object, const char* key, double low, double high, double& value, std::string& error) {
  const auto it = object.find(key);
  if (it == object.end()) return true;  // keeps the default
  if (!it->is_number() || !(it->get<double>() >= low && it->get<double>() <= high)) {
    error = std::string("audio: \"") + key + "\" must be a number in " + std::to_string(low) + ".." +
            std::to_string(high);
    return false;
  }
  value = it->get<double>();
  return true;
}

// Gives the level's fraction at time t: with decay 0.05, t = 0.05 gives e^-1, about 0.368. A decay
// of 0 holds the level at 1.
double Envelope(double t, double decay) { return decay > 0 ? std::exp(-t / decay) : 1.0; }

// A small fixed generator (64-bit LCG, top bits) so that a seed always gives the same burst.
struct NoiseSource {
  uint64_t state;
  double Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // After the shift, 53 bits remain, which a double holds exactly. Dividing gives a value in [0,
    // 1), and the last step maps it to [-1, 1).
    return double(state >> 11) / double(1ULL << 53) * 2.0 - 1.0;
  }
};

}  // namespace synth

using synth::Envelope;
using synth::NoiseSource;

// Only the presence of a key is checked here. Its contents are checked later by SynthesiseSound.
bool IsSynthesisedSound(const OrderedJson& audio) {
  for (const char* kind : synth::kKinds)
    if (audio.contains(kind)) return true;
  return false;
}

bool SynthesiseSound(const OrderedJson& audio, int sampleRate, std::vector<float>& samples, std::string& error) {
  const char* kind = nullptr;
  // Each kind found overwrites the last, so if several are given, the latest in the order blip,
  // chime, noise, chord wins.
  for (const char* k : synth::kKinds)
    if (audio.contains(k)) kind = k;
  if (!kind) {
    error = "audio: no synthesised sound";
    return false;
  }
  const OrderedJson& p = audio[kind];
  if (!p.is_object()) {
    error = std::string("audio: \"") + kind + "\" must be an object";
    return false;
  }
  // These are the defaults for absent keys. A chord takes its pitches from an "hz" array instead
  // of hz, and only noise uses the seed.
  double hz = 440, amplitude = 0.5, seconds = 1, decay = 0, seed = 1;
  if (!synth::Number(p, "amplitude", 0, 1, amplitude, error) || !synth::Number(p, "seconds", 0.001, 600, seconds, error) ||
      !synth::Number(p, "decay", 0, 600, decay, error) || !synth::Number(p, "seed", 0, 4294967295.0, seed, error))
    return false;
  std::vector<double> pitches;
  if (std::string(kind) == "chord") {
    const auto list = p.find("hz");
    if (list == p.end() || !list->is_array() || list->empty() || list->size() > synth::kMaxChordNotes) {
      error = "audio: a chord's \"hz\" must list 1 to 8 pitches";
      return false;
    }
    for (const auto& note : *list) {
      if (!note.is_number() || !(note.get<double>() >= 1 && note.get<double>() <= 20000)) {
        error = "audio: a chord's pitches must be numbers in 1..20000";
        return false;
      }
      pitches.push_back(note.get<double>());
    }
  } else if (!synth::Number(p, "hz", 1, 20000, hz, error)) {
    return false;
  }
  // The frame count is truncated, as in the asset code: 0.2 s at 44100 Hz gives 8820 frames.
  const size_t frames = static_cast<size_t>(seconds * sampleRate);
  samples.assign(frames, 0.0f);
  // The seed is truncated to an integer and mixed into the starting state. Seed 1.7 acts as 1, and
  // seed 0 starts from state 1.
  NoiseSource noise{static_cast<uint64_t>(seed) * 2654435761ULL + 1};
  for (size_t f = 0; f < frames; ++f) {
    const double t = double(f) / sampleRate;
    double v = 0;
    if (std::string(kind) == "blip") {
      v = std::sin(synth::kTwoPi * hz * t) * Envelope(t, decay);
    } else if (std::string(kind) == "chime") {
      // Partials 1, 1/2 and 1/3 sum to at most 11/6 of the first.
      v = (std::sin(synth::kTwoPi * hz * t) + std::sin(synth::kTwoPi * 2 * hz * t) / 2 + std::sin(synth::kTwoPi * 3 * hz * t) / 3) *
          (6.0 / 11.0) * Envelope(t, decay);
    } else if (std::string(kind) == "noise") {
      // Each frame takes the next value from the generator, so the same seed, duration and rate
      // always repeat the same burst.
      v = noise.Next() * Envelope(t, decay);
    } else {
      for (double note : pitches) v += std::sin(synth::kTwoPi * note * t);
      // Dividing by the number of pitches keeps the sum of unit sines within -1..1. With three
      // pitches, each one counts for a third.
      v /= double(pitches.size());
      v *= Envelope(t, decay);
    }
    // Every kind keeps v within -1..1 (the chime through its 6/11 scaling), so each sample stays
    // within plus or minus the amplitude.
    samples[f] = static_cast<float>(amplitude * v);
  }
  return true;
}
