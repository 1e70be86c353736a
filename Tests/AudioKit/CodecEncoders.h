/*
 * Turns mono float samples into compressed test fixtures: an Ogg Vorbis file from libvorbisenc's
 * VBR encoder, or an MP3 from LAME at a fixed 128 kbit/s. Each function sets up its encoder,
 * writes the whole file into a byte vector and frees the encoder before returning, so no state is
 * shared between calls. EncodeMp3 returns an empty vector when LAME reports an error.
 */
#pragma once
// Fixtures in the compressed formats, written by each codec's own encoder
// (libvorbisenc, LAME) for the kit's tests and benchmarks.
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kittest {

// Encoded with libvorbis's own encoder (mono, quality 0.6).
inline std::vector<uint8_t> EncodeVorbis(const std::vector<float>& mono, int rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, 1, rate, 0.6f);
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
  // The three header packets are flushed onto their own pages before any audio, because a Vorbis
  // stream must open with its headers.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codePacket);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) put(page);
  size_t at = 0;
  bool done = false;
  while (!done) {
    // Feeds at most 1024 samples a pass. For 44100 samples that is 43 full passes, then 68, then a
    // pass of 0; writing 0 marks the end of input so the encoder drains its last blocks.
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
        // The page carrying end-of-stream means every packet has been paged.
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
inline std::vector<uint8_t> EncodeMp3(const std::vector<float>& mono, int rate) {
  lame_global_flags* lame = lame_init();
  lame_set_num_channels(lame, 1);
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 128);
  lame_init_params(lame);
  // Room for 1.25 times the samples plus 7200 bytes, and 16384 more for the flush.
  std::vector<uint8_t> out(mono.size() * 5 / 4 + 7200 + 16384);
  std::vector<short> pcm(mono.size());
  // Scales -1..1 to 16-bit, so 0.5 becomes 16384.
  for (size_t i = 0; i < mono.size(); ++i) pcm[i] = static_cast<short>(std::lrint(mono[i] * 32767.0f));
  const int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                                   static_cast<int>(out.size()));
  // The flush writes after the encoded bytes and is skipped when encoding failed; a negative
  // result from either call empties the output.
  const int tail = n < 0 ? -1 : lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
  out.resize(tail < 0 ? 0 : static_cast<size_t>(n + tail));
  lame_close(lame);
  return out;
}

}  // namespace kittest
