#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/AudioKit/MixerAudioKit.h"
#include "Tests/AudioKit/KitTestSupport.h"

using namespace audiokit;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + "korvo_kit_" + std::to_string(::getpid()) + "_" + name;
}

// sox's "RMS lev dB" of one side of a span of a WAV file.
double SoxRmsDb(const std::string& path, int channel, size_t start, size_t length) {
  const std::string command = "sox '" + path + "' -n remix " + std::to_string(channel) + " trim " +
                              std::to_string(start) + "s " + std::to_string(length) + "s stats 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return NAN;
  char line[512];
  double db = NAN;
  while (std::fgets(line, sizeof line, pipe)) {
    if (std::string(line).rfind("RMS lev dB", 0) == 0) {
      const std::string text(line + 10);
      db = text.find("-inf") != std::string::npos ? -INFINITY : std::stod(text);
    }
  }
  pclose(pipe);
  return db;
}

std::vector<int16_t> Sine(double hz, double amplitude, size_t frames, int rate) {
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = static_cast<int16_t>(std::lrint(amplitude * 32767.0 * std::sin(2 * kPi * hz * i / rate)));
  return out;
}

struct MixerKit {
  MixerSystem* system;
  explicit MixerKit(const std::string& path, double step = 0.02) {
    OutputOptions options;
    options.wavPath = path;
    options.sampleRate = 44100;
    options.fixedStepSeconds = step;
    system = new MixerSystem(options);
    EXPECT_EQ(system->init(32, 0, nullptr), kOk);
  }
  ~MixerKit() {
    if (system) system->release();
  }
  void Close() {
    system->release();
    system = nullptr;
  }
  Sound* Make(const std::vector<uint8_t>& bytes, uint32_t mode) {
    CreateSoundInfo info;
    info.length = static_cast<uint32_t>(bytes.size());
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | kModeOpenMemory, &info, &sound), kOk);
    return sound;
  }
};

}  // namespace

// A 2D tone at pan 0 plays at cos(pi/4) on each side from the DSP clock it
// was scheduled for; sox measures the silence before and the level after.
TEST(MixerAudioKit, DelayedToneStartsOnItsClockAtThePanLawLevel) {
  const std::string path = TempPath("tone.wav");
  {
    MixerKit kit(path);
    Sound* tone = kit.Make(kittest::Wav16(Sine(1000, 0.5, 44100, 44100), 1, 44100), kMode2D | kModeLoopNormal);
    Channel c;
    ASSERT_EQ(kit.system->playSound(-1, tone, true, &c), kOk);
    c.setDelay(kDelayDspClockStart, 0, 3000);
    c.setPaused(false);
    for (int i = 0; i < 25; ++i) kit.system->update();  // 0.5 s of simulated time
  }
  const double expected = 20 * std::log10(0.5 / std::sqrt(2.0) * std::cos(kPi / 4));
  EXPECT_EQ(SoxRmsDb(path, 1, 0, 3000), -INFINITY);
  EXPECT_NEAR(SoxRmsDb(path, 1, 3000, 4410 * 2), expected, 0.1);
  EXPECT_NEAR(SoxRmsDb(path, 2, 3000, 4410 * 2), expected, 0.1);
  // The first sample of the tone is sin(0) = 0; the second is not.
  EXPECT_GT(SoxRmsDb(path, 1, 3001, 1), -60.0);
  EXPECT_EQ(SoxRmsDb(path, 1, 2990, 11), -INFINITY);
  std::remove(path.c_str());
}

// Resampling by frequency: a 22050 Hz sound at 22050 Hz lasts twice its
// frames on a 44100 Hz output; at -22050 it plays backwards from the end.
TEST(MixerAudioKit, ResamplesByFrequencyAndPlaysBackwards) {
  MixerKit kit("");
  std::vector<int16_t> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = static_cast<int16_t>(i * 300);
  Sound* sound = kit.Make(kittest::Wav16(ramp, 1, 22050), kMode2D);
  Channel c;
  ASSERT_EQ(kit.system->playSound(-1, sound, false, &c), kOk);
  std::vector<float> out;
  kit.system->MixFrames(300, &out);
  const float side = std::cos(static_cast<float>(kPi / 4));
  EXPECT_NEAR(out[2 * 10], side * 5 * 300 / 32768.0f, 1e-4);  // half-way between input 5 and 5
  EXPECT_NEAR(out[2 * 11], side * 5.5f * 300 / 32768.0f, 1e-4);
  EXPECT_EQ(out[2 * 250], 0.0f);  // ended after 200 output frames
  EXPECT_EQ(c.isPlaying(nullptr), kErrInvalidHandle);

  Channel back;
  ASSERT_EQ(kit.system->playSound(-1, sound, true, &back), kOk);
  back.setPosition(99, kTimePcm);
  back.setFrequency(-44100.0f);
  back.setPaused(false);
  kit.system->MixFrames(4, &out);
  EXPECT_NEAR(out[0], side * 99 * 300 / 32768.0f, 1e-4);
  EXPECT_NEAR(out[2], side * 98 * 300 / 32768.0f, 1e-4);
}

// The engine's rolloff may hand back gains outside 0..1: the mixer applies
// them kept to that range, and a 3D source to the listener's right plays on
// the right only.
TEST(MixerAudioKit, RolloffGainIsClampedAndPositionPans) {
  MixerKit kit("");
  static float gain = 0.0f;
  kit.system->set3DRolloffCallback([](const Channel&, float) { return gain; });
  Sound* sound = kit.Make(kittest::ConstantWav(16384, 1000, 44100), kMode3D);
  Channel c;
  ASSERT_EQ(kit.system->playSound(-1, sound, false, &c), kOk);
  const Vector right{3, 0, 0};
  c.set3DAttributes(&right, nullptr);
  std::vector<float> out;
  for (float g : {1000000.0f, -3.0f, 0.25f}) {
    gain = g;
    kit.system->MixFrames(2, &out);
    const float expected = 0.5f * std::clamp(g, 0.0f, 1.0f);
    EXPECT_NEAR(out[0], 0.0f, 1e-6) << g;
    EXPECT_NEAR(out[1], expected, 1e-6) << g;
  }
}

// A group's reverb leaves a tail after a click; with the DSP bypassed the
// output is silent after it.
TEST(MixerAudioKit, ReverbLeavesATailAfterAClick) {
  MixerKit kit("");
  std::vector<int16_t> click(10, 0);
  click[0] = 30000;
  Sound* sound = kit.Make(kittest::Wav16(click, 1, 44100), kMode2D);
  DSP* dsp = nullptr;
  ASSERT_EQ(kit.system->createDSPByType(kDspSfxReverb, &dsp), kOk);
  const float preset1[15] = {0, -1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000, 0, 250};
  for (int i = 0; i < 15; ++i) ASSERT_EQ(dsp->setParameter(i, preset1[i]), kOk);
  ChannelGroup* master = nullptr;
  kit.system->getMasterChannelGroup(&master);
  master->addDSP(dsp, nullptr);
  std::vector<float> out;
  for (bool bypass : {false, true}) {
    dsp->setBypass(bypass);
    Channel c;
    ASSERT_EQ(kit.system->playSound(-1, sound, false, &c), kOk);
    kit.system->MixFrames(44100, &out);
    double tail = 0;
    for (size_t i = 2 * 4410; i < out.size(); ++i) tail += out[i] * out[i];
    if (bypass)
      EXPECT_EQ(tail, 0.0) << "bypassed";
    else
      EXPECT_GT(tail, 1e-4);
    kit.system->MixFrames(44100 * 20, &out);  // let the tail die away
  }
  float value = 0;
  dsp->getParameter(3, &value);
  EXPECT_EQ(value, 0.0f);
  dsp->setParameter(3, 10.0f);
  dsp->getParameter(3, &value);
  EXPECT_EQ(value, 10.0f);  // the room rolloff's range keeps 10
}

// With a fixed step the file follows the simulated clock: the same run
// writes the same bytes, and its length is the steps' samples.
TEST(MixerAudioKit, FixedStepOutputIsTheSameEveryRun) {
  std::string bytes[2];
  for (int run = 0; run < 2; ++run) {
    const std::string path = TempPath("same.wav");
    {
      MixerKit kit(path, 1.0 / 50);
      Sound* tone = kit.Make(kittest::Wav16(Sine(440, 0.3, 4410, 44100), 1, 44100), kMode2D | kModeLoopNormal);
      Channel c;
      kit.system->playSound(-1, tone, false, &c);
      for (int i = 0; i < 50; ++i) kit.system->update();
    }
    std::ifstream in(path, std::ios::binary);
    bytes[run].assign(std::istreambuf_iterator<char>(in), {});
    std::remove(path.c_str());
  }
  EXPECT_EQ(bytes[0].size(), 44u + 44100u * 4u);
  EXPECT_EQ(bytes[0], bytes[1]);
}

// A system closed and started again (the manager's reload) goes on writing
// the same file, whose header then counts both parts.
TEST(MixerAudioKit, ARestartedSystemKeepsWritingItsFile) {
  const std::string path = TempPath("restart.wav");
  {
    MixerKit kit(path, 0.01);
    for (int i = 0; i < 10; ++i) kit.system->update();
    kit.system->close();
    ASSERT_EQ(kit.system->init(32, 0, nullptr), kOk);
    for (int i = 0; i < 5; ++i) kit.system->update();
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::remove(path.c_str());
  ASSERT_EQ(bytes.size(), 44u + 6615u * 4u);
  const uint32_t data = uint8_t(bytes[40]) | uint8_t(bytes[41]) << 8 | uint8_t(bytes[42]) << 16 | uint32_t(uint8_t(bytes[43])) << 24;
  EXPECT_EQ(data, 6615u * 4u);
}

// The mixer thread on the real clock: stop returns once the mixer has let
// go of the channel, so the rolloff callback never sees user data that was
// stopped and then freed.
TEST(MixerAudioKit, StopReturnsAfterTheMixerLetGoOnTheMixerThread) {
  OutputOptions options;
  options.sampleRate = 192000;  // many blocks a second
  MixerSystem* system = new MixerSystem(options);
  ASSERT_EQ(system->init(32, 0, nullptr), kOk);
  static std::atomic<int> calls{0};
  system->set3DRolloffCallback([](const Channel& channel, float) {
    void* data = nullptr;
    channel.getUserData(&data);
    if (data) {
      EXPECT_EQ(*static_cast<int*>(data), 1234);
      ++calls;
    }
    return 1.0f;
  });
  const std::vector<uint8_t> bytes = kittest::ConstantWav(1000, 44100, 44100);
  CreateSoundInfo info;
  info.length = static_cast<uint32_t>(bytes.size());
  Sound* sound = nullptr;
  ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()), kModeOpenMemory | kMode3D | kModeLoopNormal,
                                &info, &sound),
            kOk);
  for (int round = 0; round < 200; ++round) {
    auto* record = new int(1234);
    Channel c;
    ASSERT_EQ(system->playSound(-1, sound, false, &c), kOk);
    c.setUserData(record);
    std::this_thread::sleep_for(std::chrono::microseconds(1000));
    c.stop();
    *record = 0;
    delete record;
  }
  system->release();
  EXPECT_GT(calls.load(), 0);
}
