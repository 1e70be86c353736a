// Audio sources over the real kit's mixer thread (run under ThreadSanitizer
// by `make tsan`): while the mixer calls the engine's rolloff for every 3D
// channel, the main thread plays, re-routes, retunes, changes the rolloff
// curve and destroys sources; the mixer reads only what each source
// published under the DSP lock, and never a channel of a source that went.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"
#include "Tools/AudioEncoders/AudioEncoders.h"

TEST(AudioSourceMixerThread, SourcesChangeAndGoWhileTheMixerReadsTheirRolloff) {
  RunTestStartUp(&RegisterEngineClasses);
  audiokit::OutputOptions options;
  options.sampleRate = 192000;  // many blocks a second on the real clock
  audiokit::SetOutputOptions(options);
  audiokit::SetSystemFactory(nullptr);
  AudioManager* manager = static_cast<AudioManager*>(Object::CreateInstance(ClassID(AudioManager)));
  SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
  manager->PostLoad(0);
  ASSERT_NE(manager->GetSystem(), nullptr);
  AudioClip* clip = static_cast<AudioClip*>(Object::CreateInstance(ClassID(AudioClip)));
  clip->SetAudioData(audioenc::EncodeWav16(std::vector<int16_t>(4410, 8000), 1, 44100), audiokit::kTypeWav,
                     AudioClip::kDecompressOnLoad, true, false);
  ASSERT_TRUE(clip->LoadSound());
  Korvo::GameObject* ears = CreateGameObjectWithComponents("ears", "Transform", "AudioListener", nullptr);

  uint32_t startHigh = 0, startLow = 0;
  manager->GetSystem()->getDSPClock(&startHigh, &startLow);
  for (int round = 0; round < 150; ++round) {
    Korvo::GameObject* object = CreateGameObjectWithComponents("source", "Transform", "AudioSource", nullptr);
    AudioSource* source = object->QueryComponent<AudioSource>();
    source->SetClip(clip);
    source->SetLoop(true);
    source->SetRolloffMode(round % 3);
    const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(float(1 + round % 7), 0.5f)};
    source->GetRolloffCustomCurve().Assign(keys, keys + 2);
    object->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, float(round % 5)));
    source->Play(0);
    source->PlayOneShot(*clip, 0.5f);
    manager->Update();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    source->SetMinDistance(float(round % 4));
    source->SetBypassEffects(round % 2 == 0);
    const Keyframe more(20.0f, 0.1f);
    source->GetRolloffCustomCurve().AddKey(more);
    manager->Update();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    DestroyGameObjectHierarchy(*object);
  }
  uint32_t high = 0, low = 0;
  manager->GetSystem()->getDSPClock(&high, &low);
  EXPECT_GT((uint64_t(high) << 32 | low), (uint64_t(startHigh) << 32 | startLow));  // the mixer ran meanwhile
  EXPECT_EQ(manager->GetPlayingSources().Size(), 0u);

  DestroyGameObjectHierarchy(*ears);
  DestroySingleObject(clip);
  SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
  DestroySingleObject(manager);
  audiokit::SetOutputOptions(audiokit::OutputOptions());
}
