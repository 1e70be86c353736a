/*
 * Implements Reverb. Setting a parameter clamps it to its range and marks the reverb dirty; the
 * next Process rebuilds the gains, delays and line lengths in Configure before it mixes. Each
 * frame is downmixed to mono and written to a pre-delay line, which is tapped once for early
 * reflections and once for the late input. Each side then runs through four damped combs and two
 * all-passes, and the result is added to that side's scaled dry signal. A line keeps its contents
 * when a reconfigure leaves its length unchanged.
 */
#include "Platform/AudioKit/Reverb.h"

#include <algorithm>
#include <cmath>

namespace audiokit {
namespace {

struct Range {
  float min, max, initial;
};
// Dry level .. LF reference. The room rolloff is kept to 0..10 so its
// default stays what it is.
constexpr Range kRanges[Reverb::kParameterCount] = {
    {-10000, 0, 0},     {-10000, 0, -10000}, {-10000, 0, 0},   {0, 10, 10},     {0.1f, 20, 1},
    {0.1f, 2, 0.5f},    {-10000, 1000, -10000}, {0, 0.3f, 0.02f}, {-10000, 2000, 0}, {0, 0.1f, 0.04f},
    {0, 100, 100},      {0, 100, 100},       {20, 20000, 5000}, {-10000, 0, 0},  {20, 10000, 250},
};
// Converts millibels to a linear gain at 2000 mb per factor of ten, so -600 mb gives about 0.50;
// -10000 or below is silence.
float Millibels(float mb) { return mb <= -10000.0f ? 0.0f : std::pow(10.0f, mb / 2000.0f); }
// Comb and all-pass lengths in samples at 44100 Hz; Configure scales them by rate and density, and
// the right side adds kStereoSpread so the two sides differ.
constexpr int kCombLengths[4] = {1116, 1188, 1277, 1356};
constexpr int kAllPassLengths[2] = {556, 441};
constexpr int kStereoSpread = 23;

}  // namespace

// A non-positive rate falls back to 44100 so Configure's divisions by rate_ stay finite.
Reverb::Reverb(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 44100) {
  for (int i = 0; i < kParameterCount; ++i) params_[i] = kRanges[i].initial;
}

bool Reverb::SetParameter(int index, float value) {
  // Non-finite values are refused because std::clamp would pass a NaN through unchanged.
  if (index < 0 || index >= kParameterCount || !std::isfinite(value)) return false;
  params_[index] = std::clamp(value, kRanges[index].min, kRanges[index].max);
  dirty_ = true;
  return true;
}

bool Reverb::GetParameter(int index, float* value) const {
  if (index < 0 || index >= kParameterCount || !value) return false;
  *value = params_[index];
  return true;
}

void Reverb::Configure() {
  dirty_ = false;
  const float room = params_[1];
  dry_ = Millibels(params_[0]);
  // Adding the reflections and reverb levels to the room level in millibels multiplies their
  // gains.
  reflections_ = Millibels(room + params_[6]);
  late_ = Millibels(room + params_[8]) * 0.25f;  // four combs summed
  // With room HF at 0 mb (gain 1) and an HF ratio of 0.5, damp is 0.5; the 0.95 cap keeps every
  // comb passing some signal.
  damp_ = std::clamp(1.0f - Millibels(params_[2]) * std::min(1.0f, params_[5]), 0.0f, 0.95f);
  diffusion_ = 0.5f * params_[10] / 100.0f;
  // With density 100 at 44100 Hz the scale is 1.0, and density 0 halves every line. At 48000 Hz
  // the first comb becomes 1214 samples.
  const double scale = rate_ / 44100.0 * (0.5 + 0.5 * params_[11] / 100.0);
  reflectionsDelay_ = static_cast<size_t>(params_[7] * rate_);
  lateDelay_ = reflectionsDelay_ + static_cast<size_t>(params_[9] * rate_);
  // One extra slot lets a tap lateDelay_ frames back fit in the line; a delay of 0 reads the
  // sample just written.
  const size_t preLength = lateDelay_ + 1;
  if (pre_.size() != preLength) {
    pre_.assign(preLength, 0.0f);
    preAt_ = 0;
  }
  // The decay time sets the comb feedback below, computed from the first left comb's length and
  // used for every comb. The default of 1 s at 44100 Hz with 1116 samples gives
  // 10^(-3*1116/44100), about 0.84.
  const double decay = params_[4];
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 4; ++i) {
      const size_t length = std::max<size_t>(1, static_cast<size_t>((kCombLengths[i] + side * kStereoSpread) * scale));
      Comb& comb = combs_[side][i];
      if (comb.line.size() != length) {
        comb.line.assign(length, 0.0f);
        comb.at = 0;
      }
    }
    for (int i = 0; i < 2; ++i) {
      const size_t length = std::max<size_t>(1, static_cast<size_t>((kAllPassLengths[i] + side * kStereoSpread) * scale));
      if (allpasses_[side][i].line.size() != length) allpasses_[side][i] = AllPass{std::vector<float>(length, 0.0f), 0};
    }
  }
  // Feedback for a 60 dB fall over the decay time, per comb length.
  feedback_ = static_cast<float>(std::pow(10.0, -3.0 * (combs_[0][0].line.size() / double(rate_)) / decay));
}

void Reverb::Process(float* stereo, size_t frames) {
  if (dirty_) Configure();
  const size_t preLength = pre_.size();
  for (size_t f = 0; f < frames; ++f) {
    float* lr = stereo + 2 * f;
    const float in = 0.5f * (lr[0] + lr[1]);
    // The input is written before the taps are read and preAt_ advances after, so a tap d frames
    // back reads the input from d frames ago.
    pre_[preAt_] = in;
    const float early = pre_[(preAt_ + preLength - reflectionsDelay_) % preLength] * reflections_;
    const float lateIn = pre_[(preAt_ + preLength - lateDelay_) % preLength] * late_;
    preAt_ = (preAt_ + 1) % preLength;
    for (int side = 0; side < 2; ++side) {
      float sum = 0.0f;
      for (Comb& comb : combs_[side]) {
        const float out = comb.line[comb.at];
        // A one-pole low-pass in each comb's feedback path; a larger damp_ removes more of the
        // highs as the tail repeats.
        comb.store = out * (1.0f - damp_) + comb.store * damp_;
        comb.line[comb.at] = lateIn + comb.store * feedback_;
        comb.at = (comb.at + 1) % comb.line.size();
        sum += out;
      }
      for (AllPass& ap : allpasses_[side]) {
        const float buffered = ap.line[ap.at];
        // Each all-pass outputs its buffered sample minus its input and stores the input plus the
        // buffered sample times diffusion_.
        const float out = buffered - sum;
        ap.line[ap.at] = sum + buffered * diffusion_;
        ap.at = (ap.at + 1) % ap.line.size();
        sum = out;
      }
      // Early reflections are mono and reach both sides equally; only the late part differs
      // between the sides.
      lr[side] = lr[side] * dry_ + early + sum;
    }
  }
}

}  // namespace audiokit
