/*
 * Tests how AudioManager starts its audio system from the driver count and its settings, creates
 * and plays sounds, retries a failed format and records errors, and checks ComputeRolloff over a
 * table of modes. MakeNullKit applies gScript to each new NullSystem, so a test sets drivers and
 * driver mode before Start, which sets speaker mode and DSP buffer size before PostLoad starts the
 * system. Each Start creates a fresh manager, which the test or TearDown destroys.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/AudioKit/NullAudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSourceRolloff.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

using namespace audiokit;

namespace {

// The kit every manager of these tests creates: a null kit scripted by the
// test before the manager starts it.
struct Script {
  // Number of output drivers the kit reports; 0 makes it report none.
  int drivers = 1;
  // Speaker mode reported for those drivers.
  int driverMode = kSpeakerStereo;
};
// Reset in each SetUp so no test inherits another's script.
Script gScript;
NullSystem* gKit = nullptr;

// Applies the current script to each new kit; changing gScript after that kit is created does not
// reach it.
Result MakeNullKit(System** system) {
  gKit = new NullSystem();
  gKit->SetDrivers(gScript.drivers, gScript.driverMode);
  *system = gKit;
  return kOk;
}

class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunTestStartUp(&RegisterEngineClasses);
    gScript = Script();
    SetSystemFactory(&MakeNullKit);
  }
  void TearDown() override {
    if (m_Manager) DestroySingleObject(m_Manager);
    SetSystemFactory(nullptr);
    gKit = nullptr;
  }
  // Settings are applied before PostLoad, which reads them when starting the system.
  AudioManager& Start(int speakerMode = kSpeakerStereo, int dspBuffer = 0) {
    m_Manager = static_cast<AudioManager*>(Object::CreateInstance(ClassID(AudioManager)));
    m_Manager->SetDefaultSpeakerMode(speakerMode);
    m_Manager->SetDSPBufferSize(dspBuffer);
    m_Manager->PostLoad(0);
    return *m_Manager;
  }
  AudioManager* m_Manager = nullptr;
};

// A fixed in-memory WAV file used only to show that sounds can be created and played.
std::vector<uint8_t> TinyWav() {
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                            0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 0, 2, 0};
  return w;
}

}  // namespace

TEST_F(AudioManagerTest, StartUpFollowsTheDriversAndSettings) {
  // Each row gives the driver script, the configured speaker mode and DSP buffer size, and what
  // start-up must do: which speaker mode is set, whether output is switched for the no-sound row,
  // and how many DSP buffer calls are made.
  struct Case {
    const char* what;
    int drivers, driverMode, setting, dspBuffer;
    int activeMode;
    bool noSound;
    size_t bufferCalls;
  } cases[] = {
      {"no driver starts silently", 0, kSpeakerStereo, kSpeakerStereo, 0, kSpeakerStereo, true, 0},
      {"5.1 on a stereo driver is lowered", 1, kSpeakerStereo, kSpeaker5Point1, 0, kSpeakerStereo, false, 0},
      {"7.1 is never lowered", 1, kSpeakerStereo, kSpeaker7Point1, 0, kSpeaker7Point1, false, 0},
      {"DSP buffer 512 is set", 1, kSpeakerStereo, kSpeakerStereo, 512, kSpeakerStereo, false, 1},
  };
  for (const Case& c : cases) {
    gScript.drivers = c.drivers;
    gScript.driverMode = c.driverMode;
    // The script is set before Start, since the kit takes it when created.
    AudioManager& manager = Start(c.setting, c.dspBuffer);
    ASSERT_NE(manager.GetSystem(), nullptr) << c.what;
    // 5.1 on a stereo driver comes down to stereo; 7.1 is set as configured.
    EXPECT_EQ(gKit->CallsOf("System::setSpeakerMode(" + std::to_string(c.activeMode) + ")").size(), 1u) << c.what;
    EXPECT_EQ(gKit->CallsOf("System::setOutput(2)").size(), c.noSound ? 1u : 0u) << c.what;
    const auto buffer = gKit->CallsOf("System::setDSPBufferSize");
    ASSERT_EQ(buffer.size(), c.bufferCalls) << c.what;
    // A DSP buffer of 512 gives one setDSPBufferSize call with the recorded arguments; 0 gives
    // none.
    if (c.bufferCalls) {
      EXPECT_EQ(buffer[0], "System::setDSPBufferSize(512,4)");
    }
    // init and set3DSettings happen exactly once in every row, with or without a driver.
    EXPECT_EQ(gKit->CallsOf("System::init(100,0,1,0,1)").size(), 1u) << c.what;
    EXPECT_EQ(gKit->CallsOf("System::set3DSettings(1,1,1)").size(), 1u) << c.what;
    // A working system even without a driver: sounds can be made and played.
    std::vector<uint8_t> wav = TinyWav();
    CreateSoundInfo info;
    info.length = static_cast<uint32_t>(wav.size());
    Sound* sound = manager.CreateSound(reinterpret_cast<const char*>(wav.data()), info, kModeOpenMemory | kMode2D, false);
    ASSERT_NE(sound, nullptr) << c.what;
    EXPECT_TRUE(manager.PlaySound(sound, true)) << c.what;
    // Destroying the manager here lets the next row start a new kit with its own script.
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
  }
}

TEST_F(AudioManagerTest, AnUnsupportedFormatIsRetriedOnceAsMpegAndFailuresAreRecorded) {
  AudioManager& manager = Start();
  // createSound is made to fail with a format error; with two calls recorded and a sound returned,
  // the second try, with another type, succeeds.
  gKit->Fail("System::createSound", kErrFormat);
  std::vector<uint8_t> wav = TinyWav();
  CreateSoundInfo info;
  info.length = static_cast<uint32_t>(wav.size());
  // Suggested as Ogg Vorbis; the recorded calls show type 14 first and 13 on the retry.
  info.suggestedsoundtype = kTypeOggVorbis;
  EXPECT_NE(manager.CreateSound(reinterpret_cast<const char*>(wav.data()), info, kModeOpenMemory, false), nullptr);
  const auto calls = gKit->CallsOf("System::createSound");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "System::createSound(2048,14,48,0)");
  EXPECT_EQ(calls[1], "System::createSound(2048,13,48,0)");

  // Bytes no decoder takes: both tries fail, the kit's text is recorded.
  const char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  info.length = sizeof junk;
  // No decoder accepts these bytes, so both tries fail; the last error code is kept and its text
  // is ResultText of that code.
  EXPECT_EQ(manager.CreateSound(junk, info, kModeOpenMemory, false), nullptr);
  EXPECT_NE(manager.GetLastErrorCode(), 0);
  EXPECT_EQ(manager.GetLastError(), ResultText(static_cast<Result>(manager.GetLastErrorCode())));
}

TEST(AudioRolloff, TheTableOfModes) {
  struct Case {
    int mode;
    float min, max, scale, distance, expected;
  } cases[] = {
      {kRolloffLogarithmic, 1, 500, 1, 10, 0.1f},
      {kRolloffLogarithmic, 1, 500, 1, 0.5f, 2.0f},
      {kRolloffLogarithmic, 1, 500, 1, 0, 1000000.0f},
      {kRolloffLogarithmic, 2, 500, 2, 6, 0.2f},
      {kRolloffLinear, 1, 11, 1, 6, 0.5f},
      {kRolloffLinear, 1, 11, 1, 16, -0.5f},
      {kRolloffLinear, 4, 4, 1, 100, 1.0f},
      {7, 1, 11, 1, 6, 1.0f},
  };
  for (const Case& c : cases) {
    AudioRolloffSettings s;
    s.mode = c.mode;
    s.minDistance = c.min;
    s.maxDistance = c.max;
    s.rolloffScale = c.scale;
    // The tolerance is relative, 1e-5 of the expected value, so the 1000000 row allows 10.
    EXPECT_NEAR(ComputeRolloff(s, c.distance), c.expected, std::fabs(c.expected) * 1e-5f)
        << c.mode << " at " << c.distance;
  }
}
