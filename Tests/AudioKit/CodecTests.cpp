#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "Platform/AudioKit/Decoders.h"
#include "Tools/AudioEncoders/AudioEncoders.h"

using namespace audiokit;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(double hz, double amplitude, size_t frames, int rate) {
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / rate));
  return out;
}

double RmsDb(const DecodedAudio& audio, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = first; i < first + count; ++i) sum += double(audio.samples[i]) * audio.samples[i];
  return 10 * std::log10(sum / count);
}

}  // namespace

// A tone encoded by each codec's own encoder decodes through the kit to
// the tone's length and level (the sine's RMS, amplitude / sqrt 2).
TEST(AudioCodecs, VorbisAndMpegDecodeToTheTonesLevel) {
  const int rate = 44100;
  const std::vector<float> tone = Sine(1000, 0.5, rate, rate);
  const double expected = 20 * std::log10(0.5 / std::sqrt(2.0));

  const std::vector<uint8_t> ogg = audioenc::EncodeVorbis(tone, 1, rate);
  DecodedAudio vorbis;
  ASSERT_EQ(Decode(ogg.data(), ogg.size(), kTypeUnknown, &vorbis), kOk);
  EXPECT_EQ(vorbis.type, kTypeOggVorbis);
  EXPECT_EQ(vorbis.channels, 1);
  EXPECT_EQ(vorbis.sampleRate, rate);
  EXPECT_EQ(vorbis.Frames(), tone.size());
  EXPECT_NEAR(RmsDb(vorbis, 4410, 35280), expected, 0.1);

  const std::vector<uint8_t> mp3 = audioenc::EncodeMp3(tone, 1, rate);
  DecodedAudio mpeg;
  // MPEG has no signature the kit trusts: it is taken only when asked for.
  EXPECT_EQ(Decode(mp3.data(), mp3.size(), kTypeUnknown, &mpeg), kErrFormat);
  ASSERT_EQ(Decode(mp3.data(), mp3.size(), kTypeMpeg, &mpeg), kOk);
  EXPECT_EQ(mpeg.channels, 1);
  EXPECT_EQ(mpeg.sampleRate, rate);
  EXPECT_GE(mpeg.Frames(), tone.size());  // the encoder's delay and padding
  EXPECT_LT(mpeg.Frames(), tone.size() + 4 * 1152);
  // LAME at 128 kbit/s hands the tone back about 0.45 dB lower; the bound
  // still catches any scaling or channel fault of the decoder (6 dB and up).
  EXPECT_NEAR(RmsDb(mpeg, 8820, 26460), expected, 0.5);

  // Cut short or bit-flipped, neither decoder reads past the data: the
  // result is a refusal or a shorter sound.
  std::srand(7);
  for (int round = 0; round < 40; ++round) {
    for (const std::vector<uint8_t>* data : {&ogg, &mp3}) {
      std::vector<uint8_t> bad(data->begin(), data->begin() + std::rand() % data->size());
      for (int flips = 0; flips < 8 && !bad.empty(); ++flips) bad[std::rand() % bad.size()] ^= 0x5A;
      DecodedAudio out;
      const Result r = Decode(bad.data(), bad.size(), kTypeMpeg, &out);
      if (r == kOk) {
        EXPECT_LE(out.Frames(), 2 * tone.size());
      }
    }
  }
}
