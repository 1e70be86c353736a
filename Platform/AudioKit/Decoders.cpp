/*
 * Decodes whole WAV, Ogg Vorbis and MPEG audio held in memory into interleaved float samples in
 * DecodedAudio, along with the channel count, rate, bits and sound type. Decode picks the decoder
 * from the leading magic bytes and tries MPEG only when the caller's suggested type asks for it.
 * Each decoder checks channels and rate with ValidFormat and caps the frame count at kMaxFrames.
 * Unrecognised data answers kErrFormat, and damaged or out-of-range data answers kErrFileBad.
 * Vorbis reads through memory callbacks over a MemoryReader, while MPEG is fed the whole buffer at
 * once.
 */
#include "Platform/AudioKit/Decoders.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace audiokit {
namespace {

// The top byte is widened to uint32_t before the shift, so a byte of 0x80 or more is not shifted
// into the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool ValidFormat(int channels, long rate) {
  return channels >= 1 && channels <= kMaxChannels && rate >= kMinRate && rate <= kMaxRate;
}

}  // namespace

Result DecodeWav(const uint8_t* data, size_t size, DecodedAudio* out) {
  // The 12-byte header is "RIFF", a size that is not checked, and "WAVE"; the chunks start right
  // after it.
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return kErrFormat;
  size_t at = 12;
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  // Each chunk is an 8-byte header (a four-letter id and a 32-bit little-endian body length)
  // followed by its body. The walk stops once fewer than 8 bytes remain, and then answers
  // kErrFileBad because no data chunk was seen.
  while (at + 8 <= size) {
    const uint32_t chunk = Le32(data + at + 4);
    const uint8_t* body = data + at + 8;
    const size_t room = size - at - 8;
    if (chunk > room) return kErrFileBad;  // a chunk running past the data
    if (std::memcmp(data + at, "fmt ", 4) == 0) {
      if (chunk < 16) return kErrFileBad;
      format = Le16(body);
      channels = Le16(body + 2);
      rate = Le32(body + 4);
      bits = Le16(body + 14);
      if (format == 0xFFFE && chunk >= 26) format = Le16(body + 24);  // extensible: the sub-format
      haveFormat = true;
    } else if (std::memcmp(data + at, "data", 4) == 0) {
      // The fmt chunk must come before the data chunk. A data chunk seen first, or a channel count
      // of 0, is rejected here, which also keeps the frame division below from dividing by zero.
      if (!haveFormat || !ValidFormat(channels, rate)) return kErrFileBad;
      const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool flt = format == 3 && bits == 32;
      if (!pcm && !flt) return kErrFormat;
      const size_t bytesPerSample = static_cast<size_t>(bits / 8);
      // Bytes that do not fill a whole frame are dropped; for example, 1003 bytes of 16-bit stereo
      // give 1003 / 4 = 250 frames.
      const size_t frames = chunk / (bytesPerSample * channels);
      if (frames > kMaxFrames) return kErrFileBad;
      out->channels = channels;
      out->sampleRate = static_cast<int>(rate);
      out->bits = bits;
      out->type = kTypeWav;
      out->samples.resize(frames * channels);
      for (size_t i = 0; i < frames * channels; ++i) {
        const uint8_t* s = body + i * bytesPerSample;
        float v = 0.0f;
        if (flt) {
          uint32_t u = Le32(s);
          std::memcpy(&v, &u, 4);
        } else if (bits == 8) {
          // 8-bit WAV samples are unsigned with 128 as silence, so 0 maps to -1.0 and 255 to
          // 127/128, about 0.99.
          v = (static_cast<int>(s[0]) - 128) / 128.0f;
        } else if (bits == 16) {
          v = static_cast<int16_t>(Le16(s)) / 32768.0f;
        } else if (bits == 24) {
          // The three bytes are placed in the top of a 32-bit word so the sample's sign bit lands
          // in bit 31; dividing by 2^31 then gives a value from -1.0 to just under 1.0.
          const int32_t x = static_cast<int32_t>((uint32_t(s[0]) << 8) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 24));
          v = static_cast<float>(x / 2147483648.0);
        } else {
          v = static_cast<float>(static_cast<int32_t>(Le32(s)) / 2147483648.0);
        }
        out->samples[i] = v;
      }
      return kOk;
    }
    // A chunk of odd length is followed by one pad byte, hence chunk & 1; for example, a 5-byte
    // chunk at 12 moves the walk to 12 + 8 + 5 + 1 = 26.
    at += 8 + chunk + (chunk & 1);
  }
  return kErrFileBad;
}

namespace {
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};
// Copies at most what remains and returns whole items, as fread does. A tail shorter than one item
// is consumed but not counted.
size_t VorbisRead(void* ptr, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  const size_t want = size * count;
  const size_t n = std::min(want, r->size - r->at);
  std::memcpy(ptr, r->data + r->at, n);
  r->at += n;
  return n / size;
}
// Seeks from the start, the current position or the end. A target before 0 or past the end answers
// -1 and leaves the position unchanged.
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->at) : ogg_int64_t(r->size);
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > ogg_int64_t(r->size)) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}
long VorbisTell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }
}  // namespace

Result DecodeVorbis(const uint8_t* data, size_t size, DecodedAudio* out) {
  if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return kErrFormat;
  MemoryReader reader{data, size, 0};
  OggVorbis_File file;
  // The close callback is null because the reader lives on this function's stack and holds nothing
  // to free.
  ov_callbacks callbacks{VorbisRead, VorbisSeek, nullptr, VorbisTell};
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return kErrFileBad;
  Result result = kOk;
  // Index -1 gives the info of the current bitstream. The output layout is fixed from it, and
  // every later section must keep its channel count.
  const vorbis_info* info = ov_info(&file, -1);
  if (!info || !ValidFormat(info->channels, info->rate)) {
    result = kErrFileBad;
  } else {
    out->channels = info->channels;
    out->sampleRate = static_cast<int>(info->rate);
    out->bits = 16;
    out->type = kTypeOggVorbis;
    out->samples.clear();
    int section = 0;
    for (;;) {
      float** pcm = nullptr;
      // Each call yields up to 4096 frames as one float array per channel. The return is the frame
      // count, 0 at the end of the stream, or negative on error.
      const long n = ov_read_float(&file, &pcm, 4096, &section);
      // A hole in the data is skipped, and reading goes on.
      if (n == OV_HOLE) continue;
      if (n < 0) {
        result = kErrFileBad;
        break;
      }
      if (n == 0) break;
      const vorbis_info* now = ov_info(&file, section);
      if (!now || now->channels != out->channels) {  // a chained stream of another layout
        result = kErrFileBad;
        break;
      }
      if (out->Frames() + static_cast<size_t>(n) > kMaxFrames) {
        result = kErrFileBad;
        break;
      }
      // Interleaves the per-channel arrays, so frame i becomes pcm[0][i], pcm[1][i], and so on.
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < out->channels; ++c) out->samples.push_back(pcm[c][i]);
    }
  }
  // This runs on every path after a successful open and releases the decoder state.
  ov_clear(&file);
  // A stream that decodes to no samples counts as bad.
  if (result == kOk && out->samples.empty()) result = kErrFileBad;
  return result;
}

Result DecodeMpeg(const uint8_t* data, size_t size, DecodedAudio* out) {
  static const bool ready = mpg123_init() == MPG123_OK;  // libmpg123's one-time set-up
  if (!ready || size == 0) return kErrFormat;
  int err = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &err);
  if (!handle) return kErrMemory;
  Result result = kOk;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // All output formats are cleared, and then only 32-bit float in mono or stereo at the listed
  // rates is allowed, so each decoded buffer can be copied straight into the float samples.
  mpg123_format_none(handle);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open_feed(handle) != MPG123_OK || mpg123_feed(handle, data, size) != MPG123_OK) {
    result = kErrFileBad;
  } else {
    out->samples.clear();
    out->type = kTypeMpeg;
    out->bits = 16;
    std::vector<unsigned char> buffer(1 << 15);
    bool haveFormat = false;
    for (;;) {
      size_t done = 0;
      const int rc = mpg123_read(handle, buffer.data(), buffer.size(), &done);
      // NEW_FORMAT comes before the first samples and again whenever the stream's format changes.
      // A change of channels or rate mid-stream fails the decode rather than mixing layouts.
      if (rc == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(handle, &rate, &channels, &encoding);
        if (haveFormat && (channels != out->channels || rate != out->sampleRate)) {
          result = kErrFileBad;
          break;
        }
        if (!ValidFormat(channels, rate) || encoding != MPG123_ENC_FLOAT_32) {
          result = kErrFileBad;
          break;
        }
        out->channels = channels;
        out->sampleRate = static_cast<int>(rate);
        haveFormat = true;
      }
      // Bytes read before any format was announced are dropped.
      if (done > 0 && haveFormat) {
        const size_t floats = done / sizeof(float);
        // The cap is checked on the total after this read, so one buffer that would take the frame
        // count past kMaxFrames fails the whole decode.
        if ((out->samples.size() + floats) / out->channels > kMaxFrames) {
          result = kErrFileBad;
          break;
        }
        const size_t at = out->samples.size();
        out->samples.resize(at + floats);
        std::memcpy(out->samples.data() + at, buffer.data(), floats * sizeof(float));
      }
      // All data was fed at once, so NEED_MORE means the input is used up and ends the loop like
      // DONE does.
      if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
      if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
        result = kErrFileBad;
        break;
      }
    }
    // Data that produced no format or no samples is reported as kErrFormat, not kErrFileBad.
    if (result == kOk && (!haveFormat || out->samples.empty())) result = kErrFormat;
  }
  mpg123_delete(handle);
  return result;
}

// Magic bytes win over the suggested type. MPEG is tried only when the caller suggests MPEG or the
// audio-queue type; any other data answers kErrFormat.
Result Decode(const uint8_t* data, size_t size, int suggestedType, DecodedAudio* out) {
  if (!data) return kErrInvalidParam;
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) return DecodeWav(data, size, out);
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return DecodeVorbis(data, size, out);
  if (suggestedType == kTypeMpeg || suggestedType == kTypeAudioQueue) return DecodeMpeg(data, size, out);
  return kErrFormat;
}

}  // namespace audiokit
