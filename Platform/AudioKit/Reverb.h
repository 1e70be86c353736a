#pragma once
// The kit's reverb DSP: a stereo reverb over the fifteen parameters (levels
// in millibels, times in seconds, references in Hz) in this order: dry
// level, room, room HF, room rolloff, decay time, decay HF ratio,
// reflections level, reflections delay, reverb level, reverb delay,
// diffusion, density, HF reference, room LF, LF reference. Early
// reflections are a tapped delay line; the late reverb is four damped comb
// filters per side into two all-passes, with feedback set so the tail falls
// 60 dB over the decay time.
#include <cstddef>
#include <vector>

namespace audiokit {

class Reverb {
 public:
  static constexpr int kParameterCount = 15;
  explicit Reverb(int sampleRate);
  // Clamps the value to the parameter's range; false for a bad index.
  bool SetParameter(int index, float value);
  bool GetParameter(int index, float* value) const;
  void Process(float* stereo, size_t frames);

 private:
  void Configure();
  struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float store = 0.0f;
  };
  struct AllPass {
    std::vector<float> line;
    size_t at = 0;
  };
  int rate_;
  float params_[kParameterCount];
  bool dirty_ = true;
  float dry_ = 1.0f, reflections_ = 0.0f, late_ = 0.0f, feedback_ = 0.0f, damp_ = 0.0f, diffusion_ = 0.5f;
  std::vector<float> pre_;  // pre-delay line, mono
  size_t preAt_ = 0;
  size_t reflectionsDelay_ = 0, lateDelay_ = 0;
  Comb combs_[2][4];
  AllPass allpasses_[2][2];
};

}  // namespace audiokit
