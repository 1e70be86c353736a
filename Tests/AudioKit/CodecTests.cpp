#include <gtest/gtest.h>
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "Platform/AudioKit/Decoders.h"

using namespace audiokit;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(double hz, double amplitude, size_t frames, int rate) {
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / rate));
  return out;
}

// Encoded with libvorbis's own encoder (mono, quality 0.6).
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& mono, int rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  EXPECT_EQ(vorbis_encode_init_vbr(&info, 1, rate, 0.6f), 0);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::vector<uint8_t> out;
  auto put = [&](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, commentPacket, codePacket;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codePacket);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) put(page);
  size_t at = 0;
  bool done = false;
  while (!done) {
    const size_t n = std::min<size_t>(1024, mono.size() - at);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      std::copy(mono.begin() + at, mono.begin() + at + n, buffer[0]);
      at += n;
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) put(page);
        if (ogg_page_eos(&page)) done = true;
      }
    }
    if (n == 0) done = true;
  }
  while (ogg_stream_flush(&stream, &page)) put(page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// Encoded with LAME (mono, 128 kbit/s).
std::vector<uint8_t> EncodeMp3(const std::vector<float>& mono, int rate) {
  lame_global_flags* lame = lame_init();
  lame_set_num_channels(lame, 1);
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 128);
  EXPECT_GE(lame_init_params(lame), 0);
  std::vector<uint8_t> out(mono.size() * 5 / 4 + 7200 + 16384);
  std::vector<short> pcm(mono.size());
  for (size_t i = 0; i < mono.size(); ++i) pcm[i] = static_cast<short>(std::lrint(mono[i] * 32767.0f));
  const int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                                   static_cast<int>(out.size()));
  EXPECT_GE(n, 0);
  const int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
  out.resize(static_cast<size_t>(n + tail));
  lame_close(lame);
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

  const std::vector<uint8_t> ogg = EncodeVorbis(tone, rate);
  DecodedAudio vorbis;
  ASSERT_EQ(Decode(ogg.data(), ogg.size(), kTypeUnknown, &vorbis), kOk);
  EXPECT_EQ(vorbis.type, kTypeOggVorbis);
  EXPECT_EQ(vorbis.channels, 1);
  EXPECT_EQ(vorbis.sampleRate, rate);
  EXPECT_EQ(vorbis.Frames(), tone.size());
  EXPECT_NEAR(RmsDb(vorbis, 4410, 35280), expected, 0.1);

  const std::vector<uint8_t> mp3 = EncodeMp3(tone, rate);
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
