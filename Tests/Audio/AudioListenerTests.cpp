/*
 * Checks AudioListener and AudioReverbFilter against a NullSystem kit whose recorded calls,
 * reached through gListenerKit, the tests read. Each test builds GameObjects with Make, which
 * attaches a Transform and the named components; TearDown destroys those hierarchies before the
 * AudioManager and then clears the factory. A reverb filter on a listener's object puts its DSP on
 * the manager's master group, and the manager tracks which of several listeners is active.
 */
#include <gtest/gtest.h>

#include "Platform/AudioKit/NullAudioKit.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

using namespace audiokit;

namespace {

NullSystem* gListenerKit = nullptr;
Result MakeListenerKit(System** system) {
  gListenerKit = new NullSystem();
  *system = gListenerKit;
  return kOk;
}

class AudioListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunTestStartUp(&RegisterEngineClasses);
    SetSystemFactory(&MakeListenerKit);
    m_Manager = static_cast<AudioManager*>(Object::CreateInstance(ClassID(AudioManager)));
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    m_Manager->PostLoad(0);
  }
  void TearDown() override {
    for (Korvo::GameObject* gameObject : m_Objects) DestroyGameObjectHierarchy(*gameObject);
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(m_Manager);
    SetSystemFactory(nullptr);
  }
  // Every object gets a Transform first; components are added by name in the order given, and the
  // object is kept for TearDown.
  Korvo::GameObject& Make(const char* name, std::vector<const char*> components) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    for (const char* component : components) AddComponentByName(*gameObject, component);
    m_Objects.push_back(gameObject);
    return *gameObject;
  }
  AudioManager* m_Manager = nullptr;
  std::vector<Korvo::GameObject*> m_Objects;
};

}  // namespace

// Preset 1 overwrites thirteen fields on every application and keeps the
// dry level and the reflections delay; 27 applies the fields as stored.
TEST_F(AudioListenerTest, AReverbPresetKeepsDryLevelAndReflectionsDelay) {
  Korvo::GameObject& ears = Make("ears", {"AudioListener", "AudioReverbFilter"});
  auto* reverb = ears.QueryComponent<AudioReverbFilter>();
  ASSERT_NE(reverb, nullptr);
  // The filter's DSP exists as soon as the component is added and is the only DSP on the master
  // group.
  ASSERT_NE(reverb->GetDSP(), nullptr);
  int dsps = 0;
  m_Manager->GetMasterGroup()->getNumDSPs(&dsps);
  EXPECT_EQ(dsps, 1);
  // The dry level, reflections delay and room are set before applying preset 1, to see which of
  // them it overwrites.
  reverb->m_DryLevel = -500;
  reverb->m_ReflectionsDelay = 0.05f;
  reverb->m_Room = -1;
  reverb->m_ReverbPreset = 1;
  gListenerKit->ClearCalls();
  reverb->Update();
  // Index 0 keeps the dry level −500 and index 7 the reflections delay 0.05; the room set to −1
  // reads back as −1000 from the preset.
  const float expected[15] = {-500, -1000, -100, 0, 1.49f, 0.83f, -2602, 0.05f, 200, 0.011f, 100, 100, 5000, 0, 250};
  const auto calls = gListenerKit->CallsOf("DSP::setParameter");
  // All fifteen parameters are sent to the DSP on this update.
  ASSERT_EQ(calls.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    float value = 0;
    reverb->GetDSP()->getParameter(i, &value);
    EXPECT_FLOAT_EQ(value, expected[i]) << i;
  }
  // With the user preset the stored room −123 reaches the DSP unchanged.
  reverb->m_ReverbPreset = AudioReverbFilter::kUserPreset;
  reverb->m_Room = -123;
  reverb->Update();
  float room = 0;
  reverb->GetDSP()->getParameter(1, &room);
  EXPECT_EQ(room, -123.0f);
  // The consistency check keeps the room rolloff's default.
  reverb->m_RoomRolloff = 10.0f;
  reverb->m_DecayTime = 50.0f;
  // The decay time 50 is clamped to 20 while the room rolloff 10 stays.
  reverb->CheckConsistency();
  EXPECT_EQ(reverb->m_RoomRolloff, 10.0f);
  EXPECT_EQ(reverb->m_DecayTime, 20.0f);
  // Disabling bypasses the DSP; enabling removes the bypass.
  bool bypass = false;
  reverb->SetEnabled(false);
  reverb->GetDSP()->getBypass(&bypass);
  EXPECT_TRUE(bypass);
  reverb->SetEnabled(true);
  reverb->GetDSP()->getBypass(&bypass);
  EXPECT_FALSE(bypass);
}

// With two listeners the one enabled last is the kit's listener; its
// velocity is the position difference over the frame.
TEST_F(AudioListenerTest, TheListenerEnabledLastIsHeard) {
  Korvo::GameObject& first = Make("first", {"AudioListener"});
  Korvo::GameObject& second = Make("second", {"AudioListener"});
  // The listener added last is the active one.
  EXPECT_EQ(m_Manager->GetActiveListener(), second.QueryComponent<AudioListener>());
  // Only the active listener is moved; the update records two listener-attribute calls, and the
  // second is compared with the kit's exact recorded text.
  second.QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 0));
  gListenerKit->ClearCalls();
  m_Manager->Update();
  const auto calls = gListenerKit->CallsOf("System::set3DListenerAttributes");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], "System::set3DListenerAttributes(0,3,0,0)");
  // Disabling and re-enabling the first listener makes it the one enabled last, and so the active
  // one.
  first.QueryComponent<AudioListener>()->SetEnabled(false);
  first.QueryComponent<AudioListener>()->SetEnabled(true);
  EXPECT_EQ(m_Manager->GetActiveListener(), first.QueryComponent<AudioListener>());
}
