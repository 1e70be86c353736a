#include "Tools/AudioEncoders/AudioEncoders.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audioenc {
namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int16_t ToPcm16(float v) { return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

std::vector<uint8_t> EncodeWav16(const std::vector<int16_t>& samples, int channels, int rate) {
  if (channels < 1 || rate < 1) return {};
  std::vector<uint8_t> out;
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + bytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint32_t>(channels), 2);
  PutLe(out, static_cast<uint32_t>(rate), 4);
  PutLe(out, static_cast<uint32_t>(rate * channels * 2), 4);
  PutLe(out, static_cast<uint32_t>(channels * 2), 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, bytes, 4);
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int channels, int rate) {
  std::vector<int16_t> pcm;
  pcm.reserve(samples.size());
  for (float s : samples) pcm.push_back(static_cast<int16_t>(ToPcm16(s)));
  return EncodeWav16(pcm, channels, rate);
}

std::vector<uint8_t> EncodeVorbis(const std::vector<float>& samples, int channels, int rate) {
  if (channels < 1 || channels > 8) return {};
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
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
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  size_t at = 0;
  for (;;) {
    const size_t n = std::min<size_t>(1024, frames - at);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t f = 0; f < n; ++f)
        for (int c = 0; c < channels; ++c) buffer[c][f] = samples[(at + f) * channels + c];
      at += n;
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0: the end of the stream
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) put(page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) put(page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> EncodeMp3(const std::vector<float>& samples, int channels, int rate) {
  if (channels < 1 || channels > 2) return {};
  lame_global_flags* lame = lame_init();
  if (!lame) return {};
  lame_set_num_channels(lame, channels);
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_mode(lame, channels == 1 ? MONO : STEREO);
  lame_set_brate(lame, 128);
  std::vector<uint8_t> out;
  if (lame_init_params(lame) >= 0) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    std::vector<short> left(frames), right(frames);
    for (size_t f = 0; f < frames; ++f) {
      left[f] = ToPcm16(samples[f * channels]);
      right[f] = ToPcm16(samples[f * channels + (channels - 1)]);
    }
    out.resize(frames * 5 / 4 + 7200 + 16384);
    const int n = lame_encode_buffer(lame, left.data(), right.data(), static_cast<int>(frames), out.data(),
                                     static_cast<int>(out.size()));
    const int tail = n < 0 ? -1 : lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    out.resize(tail < 0 ? 0 : static_cast<size_t>(n + tail));
  }
  lame_close(lame);
  return out;
}

}  // namespace audioenc
