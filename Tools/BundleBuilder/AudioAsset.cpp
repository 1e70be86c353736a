/*
 * Turns an AudioClip entry's "audio" object into the clip's serialized fields. It reads the rate,
 * channel count and load type, then fills an interleaved float buffer from a tone, a click or a
 * synthesised sound. The synthesised sound arrives as mono and is copied into every channel. The
 * buffer is encoded as WAV, Vorbis or MP3, and the type, flags and data fields are written. Load
 * types 0 and 1 keep the bytes inline as hex; load type 2 appends them to the caller's streaming
 * image and records where they sit.
 */
#include "Tools/BundleBuilder/AudioAsset.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Tools/AudioEncoders/AudioEncoders.h"
#include "Tools/BundleBuilder/AudioSynth.h"

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979323846;

// Reads an optional number into value only when it lies in low..high inclusive. An absent key
// leaves the caller's default. The negated range test also turns away NaN, since both comparisons
// are false for it.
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

// Two lowercase digits per byte, high nibble first: 0xA7 gives "a7". An empty input gives an empty
// string.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace

bool BuildAudioClipFields(const OrderedJson& audio, OrderedJson& fields, std::string& error,
                          std::vector<uint8_t>* streamingImage) {
  if (!audio.is_object()) {
    error = "audio: expected an object";
    return false;
  }
  // These are doubles so that Number can range-check them. They are truncated below: "rate"
  // 44100.9 becomes 44100, and "channels" 1.5 becomes 1.
  double rate = 44100, channels = 1, loadType = 0;
  if (!Number(audio, "rate", 8000, 48000, rate, error) || !Number(audio, "channels", 1, 2, channels, error) ||
      !Number(audio, "loadType", 0, 2, loadType, error))
    return false;
  const int sampleRate = static_cast<int>(rate), count = static_cast<int>(channels);
  std::vector<float> samples;
  // The keys are tried in the order tone, click, synthesised, so if a description holds several of
  // them only the first found is used.
  if (const auto tone = audio.find("tone"); tone != audio.end()) {
    double hz = 440, amplitude = 0.5, seconds = 1;
    if (!tone->is_object() || !Number(*tone, "hz", 1, 20000, hz, error) ||
        !Number(*tone, "amplitude", 0, 1, amplitude, error) || !Number(*tone, "seconds", 0.001, 600, seconds, error)) {
      // A failing Number always writes its own message, so an empty error here can only come from
      // the tone not being an object.
      if (error.empty()) error = "audio: \"tone\" must be an object";
      return false;
    }
    // The frame count is truncated, so 1 s at 44100 Hz gives 44100 frames. At 440 Hz the sine
    // repeats about every 100.2 frames, and each channel of a frame gets the same value.
    const size_t frames = static_cast<size_t>(seconds * sampleRate);
    samples.resize(frames * count);
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < count; ++c)
        samples[f * count + c] = static_cast<float>(amplitude * std::sin(kTwoPi * hz * f / sampleRate));
  } else if (const auto click = audio.find("click"); click != audio.end()) {
    double seconds = 1;
    if (!click->is_object() || !Number(*click, "seconds", 0.001, 600, seconds, error)) {
      if (error.empty()) error = "audio: \"click\" must be an object";
      return false;
    }
    // The shortest click is 0.001 s at 8000 Hz, which is 8 frames. The first frame therefore
    // always exists, and it is set to full scale in each channel.
    samples.assign(static_cast<size_t>(seconds * sampleRate) * count, 0.0f);
    for (int c = 0; c < count; ++c) samples[c] = 1.0f;
  } else if (IsSynthesisedSound(audio)) {
    std::vector<float> mono;
    if (!SynthesiseSound(audio, sampleRate, mono, error)) return false;
    // The mono samples are widened to interleaved frames, with one copy per channel.
    samples.resize(mono.size() * count);
    for (size_t f = 0; f < mono.size(); ++f)
      for (int c = 0; c < count; ++c) samples[f * count + c] = mono[f];
  } else {
    error = "audio: give a \"tone\", a \"click\" or a synthesised sound (AudioSynth.h)";
    return false;
  }
  const std::string encoding = audio.value("encoding", std::string("wav"));
  std::vector<uint8_t> bytes;
  // The m_Type codes are 20 for WAV, 14 for Vorbis and 13 for MP3. They are chosen together with
  // the encoder.
  int type = 0;
  if (encoding == "wav") {
    bytes = audioenc::EncodeWav16(samples, count, sampleRate);
    type = 20;
  } else if (encoding == "vorbis") {
    bytes = audioenc::EncodeVorbis(samples, count, sampleRate);
    type = 14;
  } else if (encoding == "mp3") {
    bytes = audioenc::EncodeMp3(samples, count, sampleRate);
    type = 13;
  } else {
    error = "audio: unknown \"encoding\" \"" + encoding + "\" (wav, vorbis or mp3)";
    return false;
  }
  if (bytes.empty()) {
    error = "audio: the " + encoding + " encoder refused the sound";
    return false;
  }
  // When "3D" is absent the clip is 3D, because m_3D defaults to true.
  const auto is3D = audio.find("3D");
  if (is3D != audio.end() && !is3D->is_boolean()) {
    error = "audio: \"3D\" must be true or false";
    return false;
  }
  // These fields are written before the streaming checks. A streamed clip that fails below still
  // leaves them set in fields.
  fields["m_Format"] = 0;
  fields["m_Type"] = type;
  fields["m_3D"] = is3D == audio.end() ? true : is3D->get<bool>();
  fields["m_UseHardware"] = false;
  fields["m_Stream"] = static_cast<int>(loadType);
  // Only a load type of exactly 2 streams. A fractional value such as 1.5 is stored as m_Stream 1
  // and its bytes stay inline.
  if (loadType != 2) {
    fields["m_AudioData"] = Hex(bytes);
    return true;
  }
  if (!streamingImage) {
    error = "audio: a streamed clip (\"loadType\" 2) needs a streaming resource file";
    return false;
  }
  // Each clip starts on a 16-byte boundary of the image.
  const size_t offset = (streamingImage->size() + 15) & ~size_t(15);
  // The clip's end must fit a signed 32-bit value. The check comes before the image grows, so a
  // refused clip leaves the image as it was.
  if (offset + bytes.size() > size_t(INT32_MAX)) {
    error = "audio: the streaming resource file would pass 2 GB";
    return false;
  }
  // Zero bytes pad the gap up to the offset, so ri_offset is exactly where the clip's first byte
  // lands.
  streamingImage->resize(offset, 0);
  streamingImage->insert(streamingImage->end(), bytes.begin(), bytes.end());
  fields["m_AudioData"] = OrderedJson{{"ri_size", bytes.size()}, {"ri_offset", offset}};
  return true;
}
