// The kit's mixer on 64 moving 3D channels against a bare loop doing the
// same resampling, rolloff gains, pans and sums on the same buffers (the
// reverb's added share beside it), and decoding an Ogg Vorbis clip through
// the kit against libvorbisfile's own decode loop.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Platform/AudioKit/Decoders.h"
#include "Platform/AudioKit/MixerAudioKit.h"
#include "Tools/AudioEncoders/AudioEncoders.h"
#include "Tests/AudioKit/KitTestSupport.h"

using namespace audiokit;

namespace {

constexpr int kChannels = 64;
// Each iteration mixes 512 output frames.
constexpr size_t kBlock = 512;
constexpr int kSoundRate = 22050;  // resampled to the 44100 Hz output
constexpr float kPi = 3.14159265f;

std::vector<int16_t> Tone(size_t frames) {
  std::vector<int16_t> out(frames);
  // A 440 Hz sine at 22050 Hz; Tone(kSoundRate) is one second, looped by both mixers.
  for (size_t i = 0; i < frames; ++i) out[i] = static_cast<int16_t>(12000 * std::sin(2 * kPi * 440 * i / kSoundRate));
  return out;
}

struct Mover {
  float x, z, vx, vz;
  void Step() {
    x += vx;
    z += vz;
  }
};

std::vector<Mover> Movers() {
  std::vector<Mover> m(kChannels);
  // An 8 by 8 grid of starting points from 1 to 8 in x and z with small drifts; channel 13 starts
  // at x = 6, z = 2 and moves by 0.003, -0.001 per iteration.
  for (int i = 0; i < kChannels; ++i) m[i] = {1.0f + i % 8, 1.0f + i / 8, 0.001f * (i % 5), -0.001f * (i % 3)};
  return m;
}

// Plain inverse distance, as in the bare loop; the floor keeps a zero distance from dividing by
// zero.
float Rolloff(const Channel&, float distance) { return 1.0f / std::max(distance, 0.000001f); }

void KitMix(benchmark::State& state, bool reverb) {
  OutputOptions options;
  options.fixedStepSeconds = 1.0;  // no mixer thread: the benchmark mixes
  MixerSystem* system = new MixerSystem(options);
  system->init(kChannels, 0, nullptr);
  system->set3DSettings(0.0f, 1.0f, 1.0f);  // the bare loop has no doppler
  system->set3DRolloffCallback(&Rolloff);
  const std::vector<uint8_t> wav = kittest::Wav16(Tone(kSoundRate), 1, kSoundRate);
  CreateSoundInfo info;
  info.length = static_cast<uint32_t>(wav.size());
  Sound* sound = nullptr;
  system->createSound(reinterpret_cast<const char*>(wav.data()), kModeOpenMemory | kMode3D | kModeLoopNormal, &info,
                      &sound);
  std::vector<Channel> channels(kChannels);
  // All 64 channels play the one shared looping sound.
  for (Channel& c : channels) system->playSound(-1, sound, false, &c);
  if (reverb) {
    DSP* dsp = nullptr;
    ChannelGroup* master = nullptr;
    system->createDSPByType(kDspSfxReverb, &dsp);
    dsp->setParameter(1, -1000.0f);
    dsp->setParameter(8, 200.0f);
    system->getMasterChannelGroup(&master);
    master->addDSP(dsp, nullptr);
  }
  std::vector<Mover> movers = Movers();
  std::vector<float> out;
  // Each iteration moves every channel, then mixes one block, as the bare loop does.
  for (auto _ : state) {
    for (int i = 0; i < kChannels; ++i) {
      movers[i].Step();
      const Vector p{movers[i].x, 0.0f, movers[i].z};
      channels[i].set3DAttributes(&p, nullptr);
    }
    system->MixFrames(kBlock, &out);
    benchmark::DoNotOptimize(out.data());
  }
  system->release();
}

void BM_KitMix64Moving3D(benchmark::State& state) { KitMix(state, false); }
void BM_KitMix64Moving3DWithReverb(benchmark::State& state) { KitMix(state, true); }

// The same work in a bare loop: per channel a distance gain, a constant-power
// pan from the side, and the linear-interpolation resampling into the sums.
void BM_BareMix64Moving3D(benchmark::State& state) {
  const std::vector<int16_t> pcm = Tone(kSoundRate);
  std::vector<float> sound(pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i) sound[i] = pcm[i] / 32768.0f;
  std::vector<Mover> movers = Movers();
  std::vector<double> positions(kChannels, 0.0);
  std::vector<float> out(2 * kBlock);
  // 0.5 source frames per output frame, so each block of 512 output frames consumes 256 source
  // frames.
  const double step = double(kSoundRate) / 44100.0;
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    for (int c = 0; c < kChannels; ++c) {
      movers[c].Step();
      const float distance = std::sqrt(movers[c].x * movers[c].x + movers[c].z * movers[c].z);
      // Clamped at 1, so a source nearer than distance 1 is never boosted.
      const float gain = std::clamp(1.0f / distance, 0.0f, 1.0f);
      const float side = movers[c].x / distance;
      // side -1 gives angle 0 (all left), side 1 gives pi/2 (all right); since cos^2 + sin^2 = 1
      // the power stays constant across the pan.
      const float angle = (side + 1.0f) * kPi / 4.0f;
      const float left = std::cos(angle) * gain, right = std::sin(angle) * gain;
      double pos = positions[c];
      const size_t n = sound.size();
      for (size_t f = 0; f < kBlock; ++f) {
        // Wraps the read position to loop the sound.
        if (pos >= double(n)) pos = std::fmod(pos, double(n));
        const size_t i0 = static_cast<size_t>(pos);
        // The last sample interpolates toward the first, keeping the loop seamless.
        const size_t i1 = i0 + 1 < n ? i0 + 1 : 0;
        const float t = static_cast<float>(pos - double(i0));
        const float v = sound[i0] + (sound[i1] - sound[i0]) * t;
        out[2 * f] += v * left;
        out[2 * f + 1] += v * right;
        pos += step;
      }
      // Each channel's position carries over to the next iteration.
      positions[c] = pos;
    }
    benchmark::DoNotOptimize(out.data());
  }
}

std::vector<uint8_t>& VorbisClip() {
  // Five seconds of mono tone, encoded once on first use and reused by both decode benchmarks.
  static std::vector<uint8_t> clip = [] {
    std::vector<float> tone(44100 * 5);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.4f * std::sin(2 * kPi * 440 * i / 44100.0f);
    return audioenc::EncodeVorbis(tone, 1, 44100);
  }();
  return clip;
}

void BM_KitDecodeVorbis(benchmark::State& state) {
  const std::vector<uint8_t>& clip = VorbisClip();
  for (auto _ : state) {
    DecodedAudio audio;
    // Each iteration decodes the whole clip into a fresh result.
    Decode(clip.data(), clip.size(), kTypeUnknown, &audio);
    benchmark::DoNotOptimize(audio.samples.data());
  }
}

// libvorbisfile's own loop over the same bytes, into float frames.
void BM_LibvorbisDecodeLoop(benchmark::State& state) {
  const std::vector<uint8_t>& clip = VorbisClip();
  for (auto _ : state) {
    FILE* memory = fmemopen(const_cast<uint8_t*>(clip.data()), clip.size(), "rb");
    OggVorbis_File file;
    ov_open(memory, &file, nullptr, 0);
    std::vector<float> samples;
    int section = 0;
    float** pcm = nullptr;
    long n;
    while ((n = ov_read_float(&file, &pcm, 4096, &section)) > 0) samples.insert(samples.end(), pcm[0], pcm[0] + n);
    ov_clear(&file);  // closes the stream
    benchmark::DoNotOptimize(samples.data());
  }
}

BENCHMARK(BM_KitMix64Moving3D);
BENCHMARK(BM_KitMix64Moving3DWithReverb);
BENCHMARK(BM_BareMix64Moving3D);
BENCHMARK(BM_KitDecodeVorbis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibvorbisDecodeLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& r) {
    double kit = 0, bare = 0, reverb = 0, decode = 0, lib = 0;
    // Each ratio line is printed only when both of its benchmarks ran.
    if (r.Time("BM_KitMix64Moving3D", kit) && r.Time("BM_BareMix64Moving3D", bare))
      std::printf("mixing 64 moving 3D channels: kit / bare loop = %.2f\n", kit / bare);
    // The extra time as a share of the plain mix: kit 100 us and reverb 130 us print 30 %.
    if (kit > 0 && r.Time("BM_KitMix64Moving3DWithReverb", reverb))
      std::printf("the reverb's added share of the kit's mix: %.0f %%\n", 100.0 * (reverb - kit) / kit);
    if (r.Time("BM_KitDecodeVorbis", decode) && r.Time("BM_LibvorbisDecodeLoop", lib))
      std::printf("Ogg Vorbis decode: kit / libvorbisfile loop = %.2f\n", decode / lib);
  });
}
