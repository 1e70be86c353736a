// The audio source's internal calls under the managed runtime, over the
// null audio kit at 22050 Hz: the script's 44100 Hz delay in output
// samples, the clip argument checked before the receiver, the volume clamp
// and the same clip kept playing.
#include <gtest/gtest.h>

#include <string>

#include "Platform/AudioKit/NullAudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tools/AudioEncoders/AudioEncoders.h"

using namespace audiokit;

namespace {

NullSystem* gBindingKit = nullptr;
Result MakeBindingKit(System** system) {
  gBindingKit = new NullSystem();
  gBindingKit->SetSampleRate(22050);
  *system = gBindingKit;
  return kOk;
}

std::string Text(MonoObject* result) {
  if (!result) return "(exception)";
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
  std::string text(utf8);
  mono_free(utf8);
  return text;
}

class AudioBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("audio", "", {})), "");
    SetSystemFactory(&MakeBindingKit);
    m_Audio = static_cast<AudioManager*>(Object::CreateInstance(ClassID(AudioManager)));
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Audio);
    m_Audio->PostLoad(0);
    m_Clip = static_cast<AudioClip*>(Object::CreateInstance(ClassID(AudioClip)));
    m_Clip->SetName("beep");
    m_Clip->SetAudioData(audioenc::EncodeWav16(std::vector<int16_t>(2205, 1000), 1, 22050), kTypeWav,
                         AudioClip::kDecompressOnLoad, false, false);
    ASSERT_TRUE(m_Clip->LoadSound());
    m_Object = CreateGameObjectWithComponents("speaker", "Transform", "AudioSource", nullptr);
    m_Source = m_Object->QueryComponent<AudioSource>();
    m_Source->SetClip(m_Clip);
  }
  void TearDown() override {
    if (m_Object) DestroyGameObjectHierarchy(*m_Object);
    DestroySingleObject(m_Clip);
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(m_Audio);
    SetSystemFactory(nullptr);
    ScriptBundleTest::TearDown();
  }
  MonoObject* Wrapper() { return ObjectToScriptingObject(m_Source); }

  AudioManager* m_Audio = nullptr;
  AudioClip* m_Clip = nullptr;
  Korvo::GameObject* m_Object = nullptr;
  AudioSource* m_Source = nullptr;
};

}  // namespace

// Play(44100) on a 22050 Hz output starts 22050 output samples after the
// clock of the next audio step; a delay of 0 asks the output nothing.
TEST_F(AudioBindingTest, AScriptDelayCountsSamplesAt44100Hz) {
  gBindingKit->SetClock(1000);
  int delay = 44100;
  void* delayed[] = {Wrapper(), &delay};
  CallTestScriptStatic("AudioChecks", "Play", delayed);
  EXPECT_EQ(m_Source->GetScheduledDelay(), 22050u);
  m_Audio->Update();
  uint32_t high = 0, low = 0;
  m_Source->GetChannel().getDelay(kDelayDspClockStart, &high, &low);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(low, 1000u + 22050u);
  m_Source->Stop();
  gBindingKit->ClearCalls();
  delay = 0;
  void* now[] = {Wrapper(), &delay};
  CallTestScriptStatic("AudioChecks", "Play", now);
  EXPECT_TRUE(gBindingKit->CallsOf("System::getSoftwareFormat").empty());
  EXPECT_TRUE(m_Source->IsPlaying());
  // On a faster output the largest delay would pass the clock's range: it
  // waits at the range's end.
  m_Source->Stop();
  gBindingKit->SetSampleRate(48000);
  delay = -1;  // ulong.MaxValue once the script casts it
  void* longest[] = {Wrapper(), &delay};
  CallTestScriptStatic("AudioChecks", "Play", longest);
  EXPECT_EQ(m_Source->GetScheduledDelay(), UINT64_MAX);
}

// The clip is looked at first: without one, even a receiver that is gone
// raises nothing; Play on it raises the null-object error.
TEST_F(AudioBindingTest, PlayOneShotWithoutAClipOnAGoneReceiverReturns) {
  MonoObject* wrapper = Wrapper();
  DestroyGameObjectHierarchy(*m_Object);
  m_Object = nullptr;
  void* gone[] = {wrapper};
  EXPECT_EQ(Text(CallTestScriptStatic("AudioChecks", "PlayOneShotWithoutClip", gone)), "returned");
  EXPECT_EQ(Text(CallTestScriptStatic("AudioChecks", "PlayOnAGoneSource", gone)), "NullReferenceException");
}

TEST_F(AudioBindingTest, VolumeIsClampedToZeroToOne) {
  void* arguments[] = {Wrapper()};
  EXPECT_EQ(Text(CallTestScriptStatic("AudioChecks", "Volumes", arguments)), "1 0");
  EXPECT_EQ(m_Source->GetVolume(), 0.0f);
}

TEST_F(AudioBindingTest, SettingTheSameClipDoesNotStop) {
  m_Source->Play(0);
  m_Audio->Update();
  void* arguments[] = {Wrapper()};
  EXPECT_EQ(Text(CallTestScriptStatic("AudioChecks", "SetTheSameClip", arguments)), "beep");
  EXPECT_TRUE(m_Source->IsPlaying());
}

// The game object's accessor reaches the same source.
TEST_F(AudioBindingTest, TheGameObjectsAccessorReachesTheSource) {
  m_Source->Play(0);
  void* gameObject[] = {ObjectToScriptingObject(m_Object)};
  EXPECT_EQ(Text(CallTestScriptStatic("AudioChecks", "FromTheGameObject", gameObject)), "pitch 2");
  EXPECT_FALSE(m_Source->IsPlaying());
  EXPECT_EQ(m_Source->GetPitch(), 2.0f);
}
