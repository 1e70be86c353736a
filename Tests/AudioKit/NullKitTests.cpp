/*
 * Tests the null audio kit's channel handles, its scripted answers and call log, its clamping of
 * channel settings, and the WAV decoder's refusal of bad headers. The Kit helper owns a NullSystem
 * set up with eight channel slots and releases it when the helper goes out of scope. Its Make
 * method builds a sound from in-memory bytes, by default in open-memory 3D mode. The tests play
 * that sound and probe the Channel handles they get back. A handle stops answering once its
 * channel ends, is stolen for a new play, or loses its sound.
 */
#include <gtest/gtest.h>

#include "Platform/AudioKit/Decoders.h"
#include "Platform/AudioKit/NullAudioKit.h"
#include "Tests/AudioKit/KitTestSupport.h"

using namespace audiokit;

namespace {

struct Kit {
  NullSystem* system = new NullSystem();
  // The first argument to init gives the eight channel slots that the stealing part of the first
  // test fills.
  Kit() { EXPECT_EQ(system->init(8, 0, nullptr), kOk); }
  ~Kit() { system->release(); }
  Sound* Make(const std::vector<uint8_t>& bytes, uint32_t mode = kModeOpenMemory | kMode3D) {
    CreateSoundInfo info;
    // In open-memory mode the name argument points at the bytes, so the length must come from
    // info.
    info.length = static_cast<uint32_t>(bytes.size());
    Sound* sound = nullptr;
    // On failure the sound stays null, and callers check for that with ASSERT_NE.
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()), mode, &info, &sound), kOk);
    return sound;
  }
};

}  // namespace

TEST(NullAudioKit, EndedStoppedAndStolenChannelsAnswerInvalidHandle) {
  Kit kit;
  Sound* sound = kit.Make(kittest::ConstantWav(1000, 100, 22050));
  ASSERT_NE(sound, nullptr);
  Channel a;
  // The channel starts paused, so it stays alive until EndChannel ends it rather than finishing on
  // its own.
  ASSERT_EQ(kit.system->playSound(-1, sound, true, &a), kOk);
  a.setUserData(&kit);
  bool paused = false;
  EXPECT_EQ(a.getPaused(&paused), kOk);
  EXPECT_TRUE(paused);
  // Once the channel has ended, every call on the old handle, reads and writes alike, answers
  // kErrInvalidHandle.
  kit.system->EndChannel(a);
  void* data = &kit;
  EXPECT_EQ(a.getUserData(&data), kErrInvalidHandle);
  EXPECT_EQ(a.setVolume(0.5f), kErrInvalidHandle);
  EXPECT_EQ(a.stop(), kErrInvalidHandle);

  // The slot is reused by the next play, but the old handle stays invalid.
  Channel b;
  // b reuses the freed slot, yet it compares unequal to a, so a stale handle cannot reach the new
  // channel.
  ASSERT_EQ(kit.system->playSound(-1, sound, false, &b), kOk);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.isPlaying(nullptr), kErrInvalidHandle);
  EXPECT_EQ(b.isPlaying(nullptr), kOk);

  // All eight slots busy: a ninth play steals the least important.
  std::vector<Channel> all{b};
  // b plus seven more plays fill all eight slots. all[4] (i == 3) gets priority 200 and the others
  // get 10. The larger number ranks as less important, so the ninth play takes all[4]'s slot while
  // all[1] survives.
  for (int i = 0; i < 7; ++i) {
    Channel c;
    ASSERT_EQ(kit.system->playSound(-1, sound, false, &c), kOk);
    c.setPriority(i == 3 ? 200 : 10);
    all.push_back(c);
  }
  // b is given 10 as well, which leaves all[4] as the only channel at 200.
  b.setPriority(10);
  Channel d;
  ASSERT_EQ(kit.system->playSound(-1, sound, false, &d), kOk);
  EXPECT_EQ(all[4].getPaused(&paused), kErrInvalidHandle);
  EXPECT_EQ(all[1].getPaused(&paused), kOk);
  // Releasing the sound ends its channels.
  sound->release();
  // d was playing the released sound, so its handle no longer answers.
  EXPECT_EQ(d.getPaused(&paused), kErrInvalidHandle);
}

TEST(NullAudioKit, RecordsCallsAndAnswersTheScript) {
  NullSystem* system = new NullSystem();
  // Scripts the system to report zero output drivers, which getNumDrivers then returns.
  system->SetDrivers(0, kSpeakerMono);
  int count = -1;
  EXPECT_EQ(system->getNumDrivers(&count), kOk);
  EXPECT_EQ(count, 0);
  // Fail scripts a single failure of the named call, so the second identical call below succeeds.
  system->Fail("System::setDSPBufferSize", kErrInvalidParam);
  EXPECT_EQ(system->setDSPBufferSize(512, 4), kErrInvalidParam);
  EXPECT_EQ(system->setDSPBufferSize(512, 4), kOk);  // only once
  EXPECT_EQ(system->init(100, 0, nullptr), kOk);
  // The 64-bit clock is split into a high word of 3 and a low word of 7.
  system->SetClock((uint64_t(3) << 32) | 7);
  uint32_t high = 0, low = 0;
  EXPECT_EQ(system->getDSPClock(&high, &low), kOk);
  EXPECT_EQ(high, 3u);
  EXPECT_EQ(low, 7u);
  // The log keeps both calls, including the one that failed, each formatted with its arguments.
  const auto calls = system->CallsOf("System::setDSPBufferSize");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "System::setDSPBufferSize(512,4)");
  // ResultText gives each result code a non-empty message, and different codes give different
  // messages.
  EXPECT_EQ(std::string(ResultText(kErrInvalidHandle)).empty(), false);
  EXPECT_STRNE(ResultText(kErrFormat), ResultText(kErrInvalidHandle));
  system->release();
}

TEST(NullAudioKit, ChannelSettingsAreKeptToTheKitsRanges) {
  Kit kit;
  Sound* sound = kit.Make(kittest::ConstantWav(1000, 100, 22050));
  Channel c;
  ASSERT_EQ(kit.system->playSound(-1, sound, true, &c), kOk);
  float f = 0;
  int p = 0;
  // Pan is clamped into [-1, 1], so -2 reads back as -1.
  c.setPan(-2.0f);
  c.getPan(&f);
  EXPECT_EQ(f, -1.0f);
  // The Doppler level is capped at 5.
  c.set3DDopplerLevel(7.0f);
  c.get3DDopplerLevel(&f);
  EXPECT_EQ(f, 5.0f);
  // Priority is capped at 256.
  c.setPriority(300);
  c.getPriority(&p);
  EXPECT_EQ(p, 256);
  // Before any setFrequency call, the frequency is the sample rate of the WAV that was played
  // (22050).
  c.getFrequency(&f);
  EXPECT_EQ(f, 22050.0f);
  // A negative frequency is accepted as given and is not clamped.
  EXPECT_EQ(c.setFrequency(-44100.0f), kOk);
  c.getFrequency(&f);
  EXPECT_EQ(f, -44100.0f);
  // A minimum distance above the maximum is refused rather than clamped.
  EXPECT_EQ(c.set3DMinMaxDistance(5.0f, 2.0f), kErrInvalidParam);
  // A NaN volume is refused instead of being clamped.
  EXPECT_EQ(c.setVolume(std::nanf("")), kErrInvalidParam);
}

// Header fields and sizes that would read past the data or allocate without
// bound are refused whole.
TEST(AudioDecoders, BadWavHeadersAreRefused) {
  // The WAV holds 64 frames at a constant sample value of 100. The 16-bit samples are normalised
  // by 32768, so the first sample is 100/32768.
  const std::vector<uint8_t> good = kittest::ConstantWav(100, 64, 22050);
  DecodedAudio audio;
  ASSERT_EQ(DecodeWav(good.data(), good.size(), &audio), kOk);
  EXPECT_EQ(audio.Frames(), 64u);
  EXPECT_NEAR(audio.samples[0], 100 / 32768.0f, 1e-7);

  // Each case overwrites bytes little-endian header bytes at offset with value. The offsets follow
  // the canonical 44-byte RIFF header: 16 holds the fmt size, 22 the channel count, 24 the sample
  // rate, 34 the bits per sample and 40 the data size.
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    int bytes;
  } cases[] = {
      {"data chunk longer than the file", 40, 0x7FFFFFF0, 4},
      {"fmt chunk longer than the file", 16, 0x10000, 4},
      {"no channels", 22, 0, 2},
      {"too many channels", 22, 200, 2},
      {"rate zero", 24, 0, 4},
      {"rate too high", 24, 10000000, 4},
      {"bits per sample 12", 34, 12, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    // Writes the value's bytes lowest first. For example, 0x10000 over 4 bytes at offset 16 writes
    // 00 00 01 00.
    for (int i = 0; i < c.bytes; ++i) bad[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
    DecodedAudio out;
    EXPECT_NE(DecodeWav(bad.data(), bad.size(), &out), kOk) << c.what;
  }
  // Truncated anywhere.
  for (size_t n = 0; n < 44; ++n) {
    DecodedAudio out;
    // Every prefix shorter than the 44-byte header must be refused, including the empty one.
    EXPECT_NE(Decode(good.data(), n, kTypeWav, &out), kOk) << n;
  }
  // Unknown data is an unsupported format, not a bad file.
  const uint8_t noise[16] = {1, 2, 3};
  // The 13 bytes not listed in the initialiser are zero.
  EXPECT_EQ(Decode(noise, sizeof noise, kTypeUnknown, &audio), kErrFormat);
}
