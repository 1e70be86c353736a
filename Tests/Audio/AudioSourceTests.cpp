#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/AudioKit/NullAudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"
#include "Tools/AudioEncoders/AudioEncoders.h"

using namespace audiokit;

namespace {

NullSystem* gSourceKit = nullptr;
Result MakeSourceKit(System** system) {
  gSourceKit = new NullSystem();
  *system = gSourceKit;
  return kOk;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunTestStartUp(&RegisterEngineClasses);
    SetSystemFactory(&MakeSourceKit);
    // A nominal frame step, so that position differences give velocities.
    m_Time = static_cast<TimeManager*>(Object::CreateInstance(ClassID(TimeManager)));
    m_Time->Reset();
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    m_Time->ResetTime();
    m_Manager = static_cast<AudioManager*>(Object::CreateInstance(ClassID(AudioManager)));
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    m_Manager->PostLoad(0);
  }
  void TearDown() override {
    // Children were made after their parents: the last goes first.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
      if (*it) DestroyGameObjectHierarchy(**it);
    for (AudioClip* clip : m_Clips) DestroySingleObject(clip);
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(m_Manager);
    SetSystemFactory(nullptr);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(m_Time);
  }
  // A mono WAV clip of frames samples (a slow ramp) at rate.
  AudioClip& Clip(int rate = 44100, size_t frames = 4410) {
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(i % 1000);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateInstance(ClassID(AudioClip)));
    clip->SetAudioData(audioenc::EncodeWav16(samples, 1, rate), kTypeWav, AudioClip::kDecompressOnLoad, true, false);
    EXPECT_TRUE(clip->LoadSound());
    m_Clips.push_back(clip);
    return *clip;
  }
  // An Ogg Vorbis clip kept in memory: a software stream.
  AudioClip& StreamClip() {
    std::vector<float> samples(4410, 0.25f);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateInstance(ClassID(AudioClip)));
    clip->SetAudioData(audioenc::EncodeVorbis(samples, 1, 44100), kTypeOggVorbis, AudioClip::kCompressedInMemory, true,
                       false);
    EXPECT_TRUE(clip->LoadSound());
    m_Clips.push_back(clip);
    return *clip;
  }
  Korvo::GameObject& Make(const char* name, std::vector<const char*> components = {}) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    for (const char* component : components) AddComponentByName(*gameObject, component);
    m_Objects.push_back(gameObject);
    return *gameObject;
  }
  AudioSource& Source(AudioClip* clip, const char* name = "source") {
    AudioSource& source = *static_cast<AudioSource*>(AddComponentByName(Make(name), "AudioSource"));
    source.SetPlayOnAwake(false);
    source.SetClip(clip);
    return source;
  }
  TimeManager* m_Time = nullptr;
  AudioManager* m_Manager = nullptr;
  std::vector<Korvo::GameObject*> m_Objects;
  std::vector<AudioClip*> m_Clips;
};

float VolumeOf(const Channel& c) {
  float v = -1;
  c.getVolume(&v);
  return v;
}
float FrequencyOf(const Channel& c) {
  float v = 0;
  c.getFrequency(&v);
  return v;
}
uint32_t ModeOf(const Channel& c) {
  uint32_t v = 0;
  c.getMode(&v);
  return v;
}
bool Paused(const Channel& c) {
  bool v = false;
  EXPECT_EQ(c.getPaused(&v), kOk);
  return v;
}
uint64_t StartClockOf(const Channel& c) {
  uint32_t high = 0, low = 0;
  c.getDelay(kDelayDspClockStart, &high, &low);
  return (uint64_t(high) << 32) | low;
}

}  // namespace

// Without a channel each setter clamps or stores itself; with one it keeps
// what the kit accepted (the kit's priority range is 0..256).
TEST_F(AudioSourceTest, SettersClampWithoutAChannelAndKeepTheKitsValueWithOne) {
  struct Case {
    const char* name;
    void (*set)(AudioSource&);
    float (*get)(const AudioSource&);
    float withoutChannel, withChannel;
  } cases[] = {
      {"volume 1.5", [](AudioSource& s) { s.SetVolume(1.5f); }, [](const AudioSource& s) { return s.GetVolume(); }, 1, 1},
      {"volume -0.2", [](AudioSource& s) { s.SetVolume(-0.2f); }, [](const AudioSource& s) { return s.GetVolume(); }, 0, 0},
      {"priority 300", [](AudioSource& s) { s.SetPriority(300); },
       [](const AudioSource& s) { return float(s.GetPriority()); }, 255, 256},
      {"doppler 7", [](AudioSource& s) { s.SetDopplerLevel(7); }, [](const AudioSource& s) { return s.GetDopplerLevel(); },
       5, 5},
      {"pan -2", [](AudioSource& s) { s.SetPan(-2); }, [](const AudioSource& s) { return s.GetPan(); }, -1, -1},
      {"max below min", [](AudioSource& s) { s.SetMinDistance(4); s.SetMaxDistance(2); },
       [](const AudioSource& s) { return s.GetMaxDistance(); }, 4, 4},
      {"min below 0", [](AudioSource& s) { s.SetMinDistance(-3); }, [](const AudioSource& s) { return s.GetMinDistance(); },
       0, 0},
  };
  AudioClip& clip = Clip();
  for (const Case& c : cases) {
    AudioSource& idle = Source(&clip, "idle");
    c.set(idle);
    EXPECT_FLOAT_EQ(c.get(idle), c.withoutChannel) << c.name;
    AudioSource& playing = Source(&clip, "playing");
    playing.Play(0);
    ASSERT_TRUE(playing.GetChannel()) << c.name;
    c.set(playing);
    EXPECT_FLOAT_EQ(c.get(playing), c.withChannel) << c.name;
  }
}

// A one-shot plays at the source volume times its scale; pitch multiplies
// each channel's own clip frequency and may be negative; only the main
// channel loops.
TEST_F(AudioSourceTest, OneShotsTakeTheirScalePitchTheirClipsFrequencyAndNeverLoop) {
  AudioClip& main = Clip(22050);
  AudioClip& other = Clip(11025);
  AudioSource& source = Source(&main);
  source.Play(0);
  source.PlayOneShot(other, 0.5f);
  ASSERT_EQ(source.GetOneShots().size(), 1u);
  const Channel shot = source.GetOneShots()[0]->channel;
  source.SetVolume(0.8f);
  EXPECT_FLOAT_EQ(VolumeOf(source.GetChannel()), 0.8f);
  EXPECT_FLOAT_EQ(VolumeOf(shot), 0.4f);
  source.SetPitch(2);
  EXPECT_FLOAT_EQ(FrequencyOf(source.GetChannel()), 44100);
  EXPECT_FLOAT_EQ(FrequencyOf(shot), 22050);
  source.SetPitch(-1);
  EXPECT_FLOAT_EQ(FrequencyOf(source.GetChannel()), -22050);
  source.SetLoop(true);
  EXPECT_TRUE(ModeOf(source.GetChannel()) & kModeLoopNormal);
  EXPECT_FALSE(ModeOf(shot) & kModeLoopNormal);
  EXPECT_TRUE(ModeOf(shot) & kModeLoopOff);
  // One-shots start at once, never on the clock; 3D clips play in 3D.
  EXPECT_FALSE(Paused(shot));
  EXPECT_TRUE(ModeOf(source.GetChannel()) & kMode3D);
}

// Starts of one frame share one clock reading, carry the low word and
// start on the same sample; until then the source counts as playing.
TEST_F(AudioSourceTest, DelayedStartsOfOneFrameShareOneClockAndCountAsPlaying) {
  AudioClip& clip = Clip();
  AudioSource& a = Source(&clip, "a");
  AudioSource& b = Source(&clip, "b");
  AudioSource& now = Source(&clip, "now");
  gSourceKit->SetClock((uint64_t(5) << 32) | 0xFFFFFFF0u);
  a.Play(0x20);
  b.Play(0x20);
  now.Play(0);
  EXPECT_TRUE(a.IsPlaying());
  EXPECT_TRUE(Paused(a.GetChannel()));
  EXPECT_EQ(m_Manager->GetScheduledSources().Size(), 3u);
  gSourceKit->ClearCalls();
  m_Manager->Update();
  EXPECT_EQ(gSourceKit->CallsOf("System::getDSPClock").size(), 1u);
  const uint64_t expected = (uint64_t(6) << 32) | 0x10u;
  EXPECT_EQ(StartClockOf(a.GetChannel()), expected);
  EXPECT_EQ(StartClockOf(b.GetChannel()), expected);
  EXPECT_EQ(gSourceKit->CallsOf("Channel::setDelay").size(), 2u);
  EXPECT_FALSE(Paused(now.GetChannel()));
  EXPECT_FALSE(Paused(a.GetChannel()));
  EXPECT_EQ(m_Manager->GetScheduledSources().Size(), 0u);
  EXPECT_EQ(m_Manager->GetPlayingSources().Size(), 3u);
  gSourceKit->ClearCalls();
  m_Manager->Update();
  EXPECT_TRUE(gSourceKit->CallsOf("Channel::setDelay").empty());
}

// Play on a source paused by Pause resumes the same channel at once and
// ignores the delay; a second Play in the frame of a delayed one starts it
// at once; Play on a playing source restarts it and stops its one-shots.
TEST_F(AudioSourceTest, PlayResumesAPausedChannelAndRestartsARunningOne) {
  AudioClip& clip = Clip();
  AudioSource& source = Source(&clip);
  source.Play(0);
  m_Manager->Update();
  const Channel first = source.GetChannel();
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  source.Play(44100);
  EXPECT_EQ(source.GetChannel(), first);
  EXPECT_FALSE(Paused(first));
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(m_Manager->GetScheduledSources().Size(), 0u);

  source.PlayOneShot(clip, 1);
  const Channel shot = source.GetOneShots()[0]->channel;
  source.Play(0);
  EXPECT_NE(source.GetChannel(), first);
  bool playing = false;
  EXPECT_EQ(first.isPlaying(&playing), kErrInvalidHandle);
  EXPECT_EQ(shot.isPlaying(&playing), kErrInvalidHandle);
  EXPECT_TRUE(source.GetOneShots().empty());

  AudioSource& twice = Source(&clip, "twice");
  twice.Play(1000);
  twice.Play(1000);
  EXPECT_FALSE(Paused(twice.GetChannel()));
}

// The same clip again changes nothing; another clip or disabling stops.
TEST_F(AudioSourceTest, AnotherClipOrDisablingStopsTheSameClipDoesNot) {
  AudioClip& clip = Clip();
  AudioClip& other = Clip();
  AudioSource& source = Source(&clip);
  source.Play(0);
  m_Manager->Update();
  source.SetClip(&clip);
  EXPECT_TRUE(source.IsPlaying());
  source.SetClip(&other);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.GetClip(), &other);
  source.Play(0);
  m_Manager->Update();
  source.SetEnabled(false);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FALSE(source.GetPlayingNode().IsInList());
}

// Pausing the application pauses what played and resumes exactly that;
// a source paused by its script stays paused, and one-shots of a source
// without a main channel go on.
TEST_F(AudioSourceTest, TheApplicationPauseResumesOnlyWhatItPaused) {
  AudioClip& clip = Clip();
  AudioSource& playing = Source(&clip, "playing");
  AudioSource& scripted = Source(&clip, "scripted");
  AudioSource& shots = Source(nullptr, "shots");
  playing.Play(0);
  scripted.Play(0);
  m_Manager->Update();
  scripted.Pause();
  shots.PlayOneShot(clip, 1);
  m_Manager->SetPause(true);
  EXPECT_TRUE(Paused(playing.GetChannel()));
  EXPECT_EQ(m_Manager->GetPausedSources().Size(), 1u);
  EXPECT_FALSE(Paused(shots.GetOneShots()[0]->channel));
  m_Manager->SetPause(false);
  EXPECT_FALSE(Paused(playing.GetChannel()));
  EXPECT_TRUE(playing.IsPlaying());
  EXPECT_TRUE(Paused(scripted.GetChannel()));
  EXPECT_EQ(m_Manager->GetPausedSources().Size(), 0u);
  EXPECT_TRUE(playing.GetPlayingNode().IsInList());
}

// The 3D step drops a finished one-shot and a main channel the kit ended,
// and gives the main channel the same velocity as the one-shots before it.
TEST_F(AudioSourceTest, TheStepDropsEndedChannelsAndGivesEveryChannelTheVelocity) {
  AudioClip& clip = Clip();
  Make("ears", {"AudioListener"});
  AudioSource& source = Source(&clip);
  source.Play(0);
  source.PlayOneShot(clip, 1);
  source.PlayOneShot(clip, 1);
  m_Manager->Update();
  Transform* transform = source.GetGameObject().QueryComponent<Transform>();
  transform->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
  gSourceKit->EndChannel(source.GetOneShots()[0]->channel);
  source.UpdateChannels();
  ASSERT_EQ(source.GetOneShots().size(), 1u);
  Vector shotVelocity, mainVelocity;
  source.GetOneShots()[0]->channel.get3DAttributes(nullptr, &shotVelocity);
  source.GetChannel().get3DAttributes(nullptr, &mainVelocity);
  EXPECT_NE(shotVelocity.x, 0.0f);
  EXPECT_EQ(mainVelocity.x, shotVelocity.x);
  gSourceKit->EndChannel(source.GetChannel());
  source.UpdateChannels();
  EXPECT_FALSE(source.GetChannel());
  EXPECT_FALSE(source.IsPlaying());
}

// A source on a child of a body moves only in fixed steps, with the
// position difference; one with its own body takes the body's velocity.
TEST_F(AudioSourceTest, UnderABodyTheSourceMovesInFixedSteps) {
  AudioClip& clip = Clip();
  Korvo::GameObject& body = Make("body", {"Rigidbody"});
  AudioSource& source = Source(&clip, "child");
  source.GetGameObject().QueryComponent<Transform>()->SetParent(body.QueryComponent<Transform>());
  source.Play(0);
  m_Manager->Update();
  EXPECT_EQ(source.GetVelocityUpdateMode(), 1);
  source.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
  m_Manager->Update();
  Vector position;
  source.GetChannel().get3DAttributes(&position, nullptr);
  EXPECT_EQ(position.y, 0.0f);  // not moved per frame
  m_Manager->FixedUpdate();
  source.GetChannel().get3DAttributes(&position, nullptr);
  EXPECT_EQ(position.y, 2.0f);
  AudioSource& free = Source(&clip, "free");
  free.Play(0);
  m_Manager->Update();
  EXPECT_EQ(free.GetVelocityUpdateMode(), 2);
}

// Bypassing sends the channels to the dry group; the filters stay in the
// wet group, which the source's filter chain fills.
TEST_F(AudioSourceTest, BypassPlaysThroughTheDryGroupAndFiltersStayWet) {
  AudioClip& clip = Clip();
  AudioSource& source = Source(&clip);
  AddComponentByName(source.GetGameObject(), "AudioReverbFilter");
  source.Play(0);
  ASSERT_NE(source.GetWetGroup(), nullptr);
  ASSERT_NE(source.GetDryGroup(), nullptr);
  int dsps = 0;
  source.GetWetGroup()->getNumDSPs(&dsps);
  EXPECT_EQ(dsps, 1);
  gSourceKit->ClearCalls();
  source.SetBypassEffects(true);
  const auto routes = gSourceKit->CallsOf("Channel::setChannelGroup");
  ASSERT_EQ(routes.size(), 1u);
  std::string name;
  source.GetDryGroup()->getName(&name);
  EXPECT_EQ(name, "Dry Group");
  source.GetWetGroup()->getNumDSPs(&dsps);
  EXPECT_EQ(dsps, 1);
  source.Stop();
  EXPECT_EQ(source.GetWetGroup(), nullptr);
  EXPECT_EQ(source.GetDryGroup(), nullptr);
}

// A channel whose routing fails is stopped before it is forgotten (its
// user data names the source or a record about to be freed).
TEST_F(AudioSourceTest, AFailedRoutingStopsTheChannelBeforeForgettingIt) {
  AudioClip& clip = Clip();
  AudioSource& source = Source(&clip);
  source.Play(0);
  source.PlayOneShot(clip, 1);
  const Channel main = source.GetChannel();
  const Channel shot = source.GetOneShots()[0]->channel;
  gSourceKit->Fail("Channel::setChannelGroup", kErrInvalidParam, 2);
  source.SetBypassEffects(true);
  EXPECT_FALSE(source.GetChannel());
  EXPECT_TRUE(source.GetOneShots().empty());
  void* data = nullptr;
  EXPECT_EQ(main.getUserData(&data), kErrInvalidHandle);
  EXPECT_EQ(shot.getUserData(&data), kErrInvalidHandle);
  EXPECT_EQ(AudioSourceRolloffCallback(shot, 1), 0.0f);

  // A first play whose routing fails leaves nothing behind either.
  gSourceKit->Fail("Channel::setChannelGroup", kErrInvalidParam, 1);
  source.Play(0);
  EXPECT_FALSE(source.GetChannel());
  gSourceKit->Fail("Channel::setChannelGroup", kErrInvalidParam, 1);
  source.PlayOneShot(clip, 1);
  EXPECT_TRUE(source.GetOneShots().empty());
}

// A destroyed source leaves no channel naming it; a software stream's
// instance is reused after a one-shot on it finished, and the record of
// that one-shot is gone from the source.
TEST_F(AudioSourceTest, ADestroyedSourceOrAFinishedOneShotLeavesNoUserDataBehind) {
  AudioClip& clip = Clip();
  AudioSource& source = Source(&clip);
  source.Play(0);
  source.PlayOneShot(clip, 1);
  const Channel main = source.GetChannel();
  const Channel shot = source.GetOneShots()[0]->channel;
  DestroyGameObjectHierarchy(source.GetGameObject());
  m_Objects.back() = nullptr;
  void* data = nullptr;
  EXPECT_EQ(main.getUserData(&data), kErrInvalidHandle);
  EXPECT_EQ(shot.getUserData(&data), kErrInvalidHandle);
  EXPECT_EQ(m_Manager->GetPlayingSources().Size(), 0u);
  m_Manager->Update();  // walks no freed source

  AudioClip& stream = StreamClip();
  ASSERT_TRUE(stream.IsStream());
  AudioSource& shots = Source(nullptr, "shots");
  shots.PlayOneShot(stream, 1);
  ASSERT_EQ(shots.GetOneShots().size(), 1u);
  gSourceKit->EndChannel(shots.GetOneShots()[0]->channel);
  AudioSource& other = Source(&stream, "other");
  other.Play(0);  // takes the finished instance
  EXPECT_EQ(stream.GetStreamInstanceCount(), 1u);
  shots.UpdateChannels();
  EXPECT_TRUE(shots.GetOneShots().empty());
  EXPECT_TRUE(other.GetChannel());
  EXPECT_EQ(AudioSourceRolloffCallback(other.GetChannel(), 2), 0.5f);
}

// The callback finds the published settings through a main channel and
// through a one-shot's odd user data; a custom curve holds its last key.
TEST_F(AudioSourceTest, TheRolloffCallbackReadsThePublishedSettings) {
  AudioClip& clip = Clip();
  AudioSource& source = Source(&clip);
  source.SetMinDistance(2);
  source.Play(0);
  source.PlayOneShot(clip, 1);
  EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(source.GetChannel(), 8), 0.25f);
  EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(source.GetOneShots()[0]->channel, 4), 0.5f);
  // Changes reach the mixer with the next frame, not in the middle of one.
  source.SetMinDistance(4);
  EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(source.GetChannel(), 8), 0.25f);
  m_Manager->Update();
  EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(source.GetChannel(), 8), 0.5f);

  const Keyframe keys[] = {Keyframe(1.0f, 1.0f), Keyframe(10.0f, 0.25f)};
  source.GetRolloffCustomCurve().Assign(keys, keys + 2);
  source.SetRolloffMode(kRolloffCustom);
  m_Manager->Update();
  EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(source.GetChannel(), 20), 0.25f);
  EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(source.GetChannel(), 0), 1.0f);
}

// The consistency check bounds stored values and repairs the pan-level and
// spread curves; Reset restores the defaults but keeps clip and rolloff curve.
TEST_F(AudioSourceTest, TheConsistencyCheckAndResetRepairStoredValues) {
  AudioClip& clip = Clip();
  AudioSource& source = Source(&clip);
  source.GetPanLevelCustomCurve().Assign(nullptr, nullptr);
  const Keyframe loud(0.0f, 4.0f);
  source.GetSpreadCustomCurve().Assign(&loud, &loud + 1);
  source.SetPitch(7);
  source.CheckConsistency();
  EXPECT_EQ(source.GetPitch(), 3.0f);
  ASSERT_EQ(source.GetPanLevelCustomCurve().GetKeyCount(), 1);
  EXPECT_EQ(source.GetPanLevelCustomCurve().GetKey(0).value, 1.0f);
  EXPECT_EQ(source.GetSpreadCustomCurve().GetKey(0).value, 1.0f);
  const Keyframe key(3.0f, 0.5f);
  source.GetRolloffCustomCurve().Assign(&key, &key + 1);
  source.SetVolume(0.25f);
  source.Reset();
  EXPECT_EQ(source.GetVolume(), 1.0f);
  EXPECT_EQ(source.GetSpreadCustomCurve().GetKey(0).value, 0.0f);
  EXPECT_EQ(source.GetRolloffCustomCurve().GetKeyCount(), 1);
  EXPECT_EQ(source.GetClip(), &clip);
}
