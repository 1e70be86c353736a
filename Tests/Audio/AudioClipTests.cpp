/*
 * Exercises AudioClip against a NullSystem audio kit: how load type, sound type and 3D pick the
 * sound mode, loading a sample or a stream, reuse of software stream instances, range checks on a
 * stream file, and rebuilding sounds when the audio system is reloaded or closed. Each fixture
 * installs MakeClipKit as the system factory before the AudioManager's PostLoad starts the system,
 * so gClipKit names the kit whose recorded calls the tests inspect. Clips come from NewClip and
 * are destroyed in TearDown before the manager.
 */
#include <gtest/gtest.h>

#include "Platform/AudioKit/NullAudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

using namespace audiokit;

namespace {

// Each call of MakeClipKit replaces it, so it names the most recently created kit.
NullSystem* gClipKit = nullptr;
Result MakeClipKit(System** system) {
  gClipKit = new NullSystem();
  *system = gClipKit;
  return kOk;
}

// Builds a complete in-memory WAV file: a 44-byte RIFF header for mono 16-bit PCM at rate, then
// frames samples. For frames 100 the data chunk is 200 bytes and the RIFF size field is 236; the
// byte rate is rate*2 and the block align 2.
std::vector<uint8_t> Wav(size_t frames, int rate) {
  std::vector<uint8_t> w;
  // Appends the n low bytes of v, least significant first, as WAV fields require.
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t bytes = static_cast<uint32_t>(frames * 2);
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  le(36 + bytes, 4);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(16, 4), le(1, 2), le(1, 2), le(static_cast<uint32_t>(rate), 4), le(static_cast<uint32_t>(rate * 2), 4), le(2, 2), le(16, 2);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  le(bytes, 4);
  // The samples form a ramp 0, 10, 20, ...; only the low two bytes of each are written.
  for (size_t i = 0; i < frames; ++i) le(static_cast<uint32_t>(i * 10), 2);
  return w;
}

class AudioClipTest : public ::testing::Test {
 protected:
  // The factory must be in place before PostLoad starts the manager's system, and the manager is
  // published in the context before it starts.
  void SetUp() override {
    RunTestStartUp(&RegisterEngineClasses);
    SetSystemFactory(&MakeClipKit);
    m_Manager = static_cast<AudioManager*>(Object::CreateInstance(ClassID(AudioManager)));
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    m_Manager->PostLoad(0);
  }
  // Clips are destroyed while the manager and its system still exist; the context entry is cleared
  // before the manager is destroyed, and the factory is reset last.
  void TearDown() override {
    for (AudioClip* clip : m_Clips) DestroySingleObject(clip);
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(m_Manager);
    SetSystemFactory(nullptr);
  }
  // m_Clips holds pointers, so the returned reference stays valid as the vector grows; every clip
  // made here is destroyed in TearDown.
  AudioClip& NewClip() {
    m_Clips.push_back(static_cast<AudioClip*>(Object::CreateInstance(ClassID(AudioClip))));
    return *m_Clips.back();
  }
  AudioManager* m_Manager = nullptr;
  std::vector<AudioClip*> m_Clips;
};

}  // namespace

// Each row pairs load type, sound type, 3D flag and whether a stream source is set with the full
// mode word GetSoundMode must return; the streamed message names a failing row.
TEST_F(AudioClipTest, TheModeFollowsLoadTypeSoundTypeAnd3D) {
  struct Case {
    int loadType, type;
    bool is3D, fromFile;
    uint32_t mode;
  } cases[] = {
      {AudioClip::kDecompressOnLoad, 20, false, false, 0x400884a},
      {AudioClip::kDecompressOnLoad, 20, true, false, 0x4008852},
      {AudioClip::kCompressedInMemory, 13, true, false, 0x4008a52},
      {AudioClip::kCompressedInMemory, 20, false, false, 0x4008a4a},
      {AudioClip::kCompressedInMemory, 14, true, false, 0x40088d2},
      {AudioClip::kCompressedInMemory, 14, false, false, 0x40088ca},
      {AudioClip::kStreamFromFile, 14, false, true, 0x40080ca},
      {AudioClip::kStreamFromFile, 14, true, true, 0x40080d2},
  };
  for (const Case& c : cases) {
    AudioClip& clip = NewClip();
    // No audio data is given: the mode comes from the settings alone.
    clip.SetAudioData({}, c.type, c.loadType, c.is3D, false);
    // The path need not exist; setting a stream source changes the mode without the file being
    // opened.
    if (c.fromFile) clip.SetStreamSource("/nonexistent", 16, 32);
    EXPECT_EQ(clip.GetSoundMode(), c.mode) << c.loadType << " " << c.type << " " << c.is3D;
  }
}

TEST_F(AudioClipTest, ASampleFreesItsDataAndReadsTheFormatBack) {
  AudioClip& clip = NewClip();
  // 100 frames at 22050 Hz, decompressed on load and 3D.
  clip.SetAudioData(Wav(100, 22050), 20, AudioClip::kDecompressOnLoad, true, false);
  ASSERT_TRUE(clip.LoadSound());
  EXPECT_EQ(clip.GetFrequency(), 22050);
  EXPECT_EQ(clip.GetChannelCount(), 1);
  EXPECT_EQ(clip.GetBitsPerSample(), 16);
  EXPECT_EQ(clip.GetLoadState(), AudioClip::kLoaded);
  // Once a decompress-on-load clip has its sound, its stored bytes are released.
  EXPECT_TRUE(clip.GetAudioData().empty());
  EXPECT_EQ(gClipKit->CallsOf("Sound::setMode(1)").size(), 1u);
  // A new channel starts paused and carries the clip's 3D flag.
  Channel channel = clip.CreateChannel();
  ASSERT_TRUE(channel);
  bool paused = false;
  channel.getPaused(&paused);
  EXPECT_TRUE(paused);
  uint32_t mode = 0;
  channel.getMode(&mode);
  EXPECT_TRUE(mode & kMode3D);

  // Neither data nor a stream: no sound, nothing to play.
  AudioClip& empty = NewClip();
  EXPECT_FALSE(empty.LoadSound());
  EXPECT_FALSE(empty.CreateChannel());
}

// Three simultaneous plays of a software stream have three instances, each
// with a sound of its own; a fourth play takes the first finished one.
TEST_F(AudioClipTest, SoftwareStreamInstancesAreReusedOnceFinished) {
  AudioClip& clip = NewClip();
  // Sound type 14 kept compressed in memory without the hardware flag: a software stream, so each
  // simultaneous play needs its own sound instance.
  clip.SetAudioData(Wav(100, 22050), 14, AudioClip::kCompressedInMemory, false, false);
  ASSERT_TRUE(clip.LoadSound());
  EXPECT_FALSE(clip.GetAudioData().empty());  // a stream keeps reading its data
  Channel a = clip.CreateChannel(), b = clip.CreateChannel(), c = clip.CreateChannel();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(clip.GetStreamInstanceCount(), 3u);
  EXPECT_EQ(gClipKit->CallsOf("System::createSound").size(), 3u);
  // Ending b frees its instance; the next play takes it instead of creating a fourth sound.
  gClipKit->EndChannel(b);
  Channel d = clip.CreateChannel();
  ASSERT_TRUE(d);
  EXPECT_EQ(clip.GetStreamInstanceCount(), 3u);
  EXPECT_EQ(gClipKit->CallsOf("System::createSound").size(), 3u);
  // A hardware stream is made anew on every play.
  AudioClip& hardware = NewClip();
  hardware.SetAudioData(Wav(100, 22050), 14, AudioClip::kCompressedInMemory, false, true);
  ASSERT_TRUE(hardware.LoadSound());
  // A hardware stream keeps no shared sound after loading; each play creates its own.
  EXPECT_EQ(hardware.GetSound(), nullptr);
  // Clearing the record makes the createSound count below cover only the two plays.
  gClipKit->ClearCalls();
  Channel first = hardware.CreateChannel();
  Channel second = hardware.CreateChannel();
  EXPECT_TRUE(second);
  EXPECT_EQ(first.getPaused(nullptr), kErrInvalidHandle);  // released with its sound
  EXPECT_EQ(gClipKit->CallsOf("System::createSound").size(), 2u);
}

// A stream's range is checked against its file: past the end, no sound.
TEST_F(AudioClipTest, AStreamRangeBeyondItsFileMakesNoSound) {
  // The file holds 64 zero bytes then a 50-frame WAV of 144 bytes, 208 in all; offset 64 with the
  // WAV's size ends exactly at the file's end.
  const std::string path = std::string(::testing::TempDir()) + "korvo_clip_stream.resS";
  std::vector<uint8_t> file(64, 0);
  const std::vector<uint8_t> wav = Wav(50, 22050);
  file.insert(file.end(), wav.begin(), wav.end());
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  AudioClip& good = NewClip();
  good.SetAudioData({}, 20, AudioClip::kStreamFromFile, false, false);
  good.SetStreamSource(path, 64, static_cast<uint32_t>(wav.size()));
  EXPECT_TRUE(good.LoadSound());
  EXPECT_EQ(good.GetFrequency(), 22050);
  // Offset 65 runs one byte past the end and 0xFFFFFF00 lies far beyond the file; neither may
  // load.
  for (uint32_t offset : {65u, 0xFFFFFF00u}) {
    AudioClip& bad = NewClip();
    bad.SetAudioData({}, 20, AudioClip::kStreamFromFile, false, false);
    bad.SetStreamSource(path, offset, static_cast<uint32_t>(wav.size()));
    EXPECT_FALSE(bad.LoadSound()) << offset;
  }
  std::remove(path.c_str());
}

// Closing the audio system releases every clip's sound first, so a clip
// never holds a sound of a closed system; a reload with another speaker
// mode rebuilds the clips that still hold their data.
TEST_F(AudioClipTest, ClosingAndReloadingTheSystemRebuildsClipSounds) {
  AudioClip& stream = NewClip();
  stream.SetAudioData(Wav(100, 22050), 14, AudioClip::kCompressedInMemory, false, false);
  ASSERT_TRUE(stream.LoadSound());
  ASSERT_TRUE(stream.CreateChannel());
  // Calling PostLoad again with a new default speaker mode restarts the system in 5.1; the stream
  // clip still has its data, so it gets a sound again with a single instance.
  m_Manager->SetDefaultSpeakerMode(kSpeaker5Point1);
  m_Manager->PostLoad(0);  // the active mode differs: a reload
  EXPECT_EQ(m_Manager->GetActiveSpeakerMode(), kSpeaker5Point1);
  ASSERT_NE(stream.GetSound(), nullptr);
  EXPECT_EQ(stream.GetStreamInstanceCount(), 1u);
  EXPECT_TRUE(stream.CreateChannel());
  // Closing leaves the clip with neither a sound nor stream instances.
  m_Manager->CloseAudioSystem();
  EXPECT_EQ(stream.GetSound(), nullptr);
  EXPECT_EQ(stream.GetStreamInstanceCount(), 0u);
}
