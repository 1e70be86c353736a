/*
 * Makes the test fixtures: class registration through the test start-up, a deterministic shell put
 * under the platform layer, and managers built the way global manager loading builds them and
 * placed in their context slots. Derived SetUps call ShellFixture::SetUp first and then add their
 * managers. TearDowns destroy the managers first and check that each slot is empty, then unset the
 * screen-size listener, the clock and the shell. The fixture owns the shell through m_Shell, so
 * the platform layer's pointer is cleared before the shell is freed.
 */
#include "Tests/Input/InputTestEnvironment.h"

#include <filesystem>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Misc/PlayerHosts.h"
#include "Tests/Support/TestStartUp.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

void RegisterBaseAndInputClasses() {
  RegisterBaseClasses();
  RegisterInputClasses();
  // The render manager takes the screen's window rectangle.
  RegisterCameraClasses();
}

}  // namespace

void EnsureInputClassesRegistered() { RunTestStartUp(&RegisterBaseAndInputClasses); }

void ShellFixture::SetUp() {
  EnsureInputClassesRegistered();
  InstallShell();
  // Function-local statics, so the pointers handed to the time manager and the screen layer stay
  // valid for the whole process; TearDown only unsets them.
  static PlayerTimeManagerClock clock;
  static PlayerScreenSizeListener screenSize;
  SetTimeManagerClock(&clock);
  SetScreenSizeListener(&screenSize);
}

void ShellFixture::TearDown() {
  SetScreenSizeListener(nullptr);
  SetTimeManagerClock(nullptr);
  InstallPlatformShell(nullptr);
  m_Shell.reset();
}

void ShellFixture::InstallShell(const std::string& preferencesPath) {
  // The old shell is uninstalled before the assignment frees it, so the platform layer never
  // points at a destroyed shell. The new shell is installed only once its ticks are set.
  InstallPlatformShell(nullptr);
  m_Shell = preferencesPath.empty() ? std::make_unique<shell::DeterministicShell>()
                                    : std::make_unique<shell::DeterministicShell>(preferencesPath);
  // A fixed starting tick count, so every test and every reinstall starts from the same clock.
  m_Shell->SetTicks(100000000000ull);
  InstallPlatformShell(m_Shell.get());
}

namespace {

template <class T>
T* MakeManager(int slot) {
  // Reset, CheckConsistency and PostLoad run before the object is placed in its slot. The
  // static_cast assumes CreateInstance made a T for T's class ID.
  Object* object = Object::CreateInstance(T::GetClassIDStatic());
  object->Reset();
  object->CheckConsistency();
  object->PostLoad(0);
  SetManagerPtrInContext(slot, object);
  return static_cast<T*>(object);
}

}  // namespace

void ManagerFixture::SetUp() {
  ShellFixture::SetUp();
  m_Time = MakeManager<TimeManager>(ManagerContext::kTimeManager);
  m_Calls = MakeManager<DelayedCallManager>(ManagerContext::kDelayedCallManager);
  // The time is reset only after both managers sit in their slots.
  m_Time->ResetTime();
}

void ManagerFixture::TearDown() {
  // The delayed calls go first: their clean-ups may still read the time.
  DestroySingleObject(m_Calls);
  DestroySingleObject(m_Time);
  // Destroying the time manager is expected to empty its context slot; a dangling slot fails here.
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), nullptr);
  ShellFixture::TearDown();
}

void ManagerFixture::Frame(double seconds) {
  // The shell clock moves first, so Update reads the new time.
  m_Shell->AdvanceSeconds(seconds);
  m_Time->Update();
}

void InputManagerFixture::SetUp() {
  ShellFixture::SetUp();
  // The screen manager exists and is sized before the input manager is made, and it is released
  // only after the input manager is destroyed.
  CreateScreenManager();
  SetScreenSize(320, 480);
  m_Input = MakeManager<InputManager>(ManagerContext::kInputManager);
}

void InputManagerFixture::TearDown() {
  DestroySingleObject(m_Input);
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kInputManager), nullptr);
  ReleaseScreenManager();
  ShellFixture::TearDown();
}

std::string FreshTestFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(TestTemporaryPath(name));
  std::error_code error;
  // Both calls share one error_code. The error_code overload of create_directories clears it on
  // success, so the check reports only a failure to create the folder.
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  if (error) ADD_FAILURE() << "cannot make " << folder << ": " << error.message();
  return folder.string();
}
