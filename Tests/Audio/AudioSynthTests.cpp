// The bundle builder's synthesised sounds, measured against their formulas:
// levels from the sines' and the uniform noise's RMS, decays from the
// exponential envelope.
#include <gtest/gtest.h>

#include <cmath>

#include "Tools/BundleBuilder/AudioAsset.h"
#include "Tools/BundleBuilder/AudioSynth.h"

namespace {

constexpr int kRate = 22050;

std::vector<float> Make(const char* json) {
  std::vector<float> samples;
  std::string error;
  EXPECT_TRUE(SynthesiseSound(OrderedJson::parse(json), kRate, samples, error)) << json << ": " << error;
  return samples;
}

double Rms(const std::vector<float>& s, double from, double seconds) {
  const size_t first = size_t(from * kRate), count = size_t(seconds * kRate);
  double sum = 0;
  for (size_t i = first; i < first + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / count);
}

float Peak(const std::vector<float>& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  return peak;
}

}  // namespace

TEST(AudioSynth, LevelsAndDecaysFollowTheirFormulas) {
  // A steady chord of three pitches at 0.6: each sine at 0.2, RMS 0.2 sqrt(3 / 2).
  std::vector<float> chord = Make(R"({"chord": {"hz": [220, 277.18, 329.63], "amplitude": 0.6, "seconds": 2}})");
  ASSERT_EQ(chord.size(), size_t(2 * kRate));
  EXPECT_NEAR(Rms(chord, 0, 2), 0.2 * std::sqrt(1.5), 0.004);
  EXPECT_LE(Peak(chord), 0.6f);

  // A blip of 1 kHz decaying over 0.05 s: the level 0.1 s later is exp(-2) of the first.
  std::vector<float> blip = Make(R"({"blip": {"hz": 1000, "amplitude": 0.5, "seconds": 0.3, "decay": 0.05}})");
  const double early = Rms(blip, 0.0, 0.01), late = Rms(blip, 0.1, 0.01);
  EXPECT_NEAR(late / early, std::exp(-0.1 / 0.05), 0.01);
  EXPECT_NEAR(early, 0.5 / std::sqrt(2.0) * std::exp(-0.005 / 0.05), 0.01);

  // The chime's partials 1, 1/2, 1/3 scaled by 6/11: RMS (6/11) a sqrt((1 + 1/4 + 1/9) / 2).
  std::vector<float> chime = Make(R"({"chime": {"hz": 500, "amplitude": 0.5, "seconds": 1}})");
  EXPECT_NEAR(Rms(chime, 0, 1), 6.0 / 11.0 * 0.5 * std::sqrt((1 + 0.25 + 1.0 / 9) / 2), 0.003);
  EXPECT_LE(Peak(chime), 0.5f);

  // Uniform noise of amplitude a has RMS a / sqrt(3); a seed gives the same burst again.
  std::vector<float> noise = Make(R"({"noise": {"amplitude": 0.6, "seconds": 1, "seed": 7}})");
  EXPECT_NEAR(Rms(noise, 0, 1), 0.6 / std::sqrt(3.0), 0.01);
  EXPECT_LE(Peak(noise), 0.6f);
  EXPECT_EQ(noise, Make(R"({"noise": {"amplitude": 0.6, "seconds": 1, "seed": 7}})"));
  EXPECT_NE(noise, Make(R"({"noise": {"amplitude": 0.6, "seconds": 1, "seed": 8}})"));
}

TEST(AudioSynth, OutOfRangeParametersAreRefused) {
  const char* bad[] = {
      R"({"chord": {"hz": []}})", R"({"chord": {"hz": [1, 2, 3, 4, 5, 6, 7, 8, 9]}})", R"({"chord": {"hz": [0]}})",
      R"({"chord": {"hz": 440}})", R"({"blip": {"amplitude": 2}})", R"({"noise": {"seconds": 0}})",
      R"({"chime": {"decay": -1}})", R"({"blip": 3})"};
  for (const char* json : bad) {
    std::vector<float> samples;
    std::string error;
    EXPECT_FALSE(SynthesiseSound(OrderedJson::parse(json), kRate, samples, error)) << json;
    EXPECT_FALSE(error.empty()) << json;
  }
  // Through the clip writer: a synthesised sound is encoded like a tone.
  OrderedJson fields = OrderedJson::object();
  std::string error;
  ASSERT_TRUE(BuildAudioClipFields(OrderedJson::parse(R"({"blip": {"seconds": 0.1}, "rate": 22050, "channels": 2})"),
                                   fields, error))
      << error;
  EXPECT_EQ(fields["m_Type"], 20);
  // 16-bit stereo WAV: a 44-byte header and 4 bytes a frame, two hex digits a byte.
  EXPECT_EQ(fields["m_AudioData"].get<std::string>().size(), size_t(2 * (44 + 4 * 2205)));
}
