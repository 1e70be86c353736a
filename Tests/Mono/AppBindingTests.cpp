// The native side of the application, device and system bindings where a
// managed test cannot set the stage: the device's capability record, the
// device facts of the shell, screenshot requests that leave the Documents
// folder, and script log callbacks called from threads the runtime does not
// know.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Platform/Shell/DeterministicShell.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/iPhoneKeyboardBindings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRecordFields.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// The native function registered under a managed name.
template <class Function>
Function* Binding(const char* name) {
  // Searches every registered table by exact name and returns the first match, cast to the
  // signature the caller names; nothing checks that signature against the registered function.
  for (const InternalCallTable& table : GetBindingTables())
    for (size_t i = 0; i < table.count; ++i)
      if (std::strcmp(table.calls[i].name, name) == 0)
        return reinterpret_cast<Function*>(const_cast<void*>(table.calls[i].function));
  // A missing name fails the test without stopping it, so each caller asserts the pointer before
  // calling through it.
  ADD_FAILURE() << name << " is not registered";
  return nullptr;
}

// Builds a managed string in the current domain for bindings that take MonoString.
MonoString* Text(const char* utf8) { return mono_string_new(mono_domain_get(), utf8); }

// Restores the capability record a test changes.
class CapsScope {
 public:
  // Copies the whole global capability record and writes it back on destruction, so changes do not
  // reach later tests even when an ASSERT returns early.
  CapsScope() : m_Saved(GetGraphicsCaps()) {}
  ~CapsScope() { GetGraphicsCaps() = m_Saved; }

 private:
  GraphicsCaps m_Saved;
};

TEST(SystemInfoBindingTest, RenderTextureFormatsFollowTheCapabilityRecordWithinItsTable) {
  CapsScope restore;
  auto* supportsFormat = Binding<mono_bool(int)>("KorvoEngine.SystemInfo::SupportsRenderTextureFormat");
  auto* supportsTextures = Binding<mono_bool()>("KorvoEngine.SystemInfo::get_supportsRenderTextures");
  auto* supportsEffects = Binding<mono_bool()>("KorvoEngine.SystemInfo::get_supportsImageEffects");
  ASSERT_TRUE(supportsFormat && supportsTextures && supportsEffects);
  GraphicsCaps& caps = GetGraphicsCaps();
  // Marking every format supported lets each per-format answer depend only on hasRenderToTexture.
  for (bool& flag : caps.supportsRenderTextureFormat) flag = true;
  const struct {
    bool renderToTexture;
    int npot;
    bool textures, effects;
  } cases[] = {{false, 2, false, false}, {true, 0, true, false}, {true, 1, true, true}, {true, 2, true, true}};
  for (const auto& c : cases) {
    caps.hasRenderToTexture = c.renderToTexture;
    caps.npotSupport = c.npot;
    EXPECT_EQ(supportsTextures() != 0, c.textures) << c.renderToTexture;
    EXPECT_EQ(supportsEffects() != 0, c.effects) << c.renderToTexture << " " << c.npot;
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
      EXPECT_EQ(supportsFormat(format) != 0, c.renderToTexture) << format;
  }
  caps.hasRenderToTexture = true;
  // Clearing one format's flag turns off that format alone.
  caps.supportsRenderTextureFormat[4] = false;
  EXPECT_FALSE(supportsFormat(4));
  // Values past the table are never read.
  for (int format : {int(kRenderTextureFormatCount), 100000, -1, -100000}) EXPECT_FALSE(supportsFormat(format)) << format;
}

// Keys set on the input manager as the touch input and the window set them.
TEST(InputBindingTest, KeysMouseAndCompositionReachTheInputManager) {
  EnsureMonoTestRuntime();
  auto* keyDown = Binding<mono_bool(int)>("KorvoEngine.Input::GetKeyDownInt");
  auto* mouseHeld = Binding<mono_bool(int)>("KorvoEngine.Input::GetMouseButton");
  auto* mouseUp = Binding<mono_bool(int)>("KorvoEngine.Input::GetMouseButtonUp");
  auto* mousePosition = Binding<Vector3f()>("KorvoEngine.Input::get_mousePosition");
  auto* setCursor = Binding<void(const Vector2f*)>("KorvoEngine.Input::INTERNAL_set_compositionCursorPos");
  ASSERT_TRUE(keyDown && mouseHeld && mouseUp && mousePosition && setCursor);
  // Without an input manager nothing is held.
  EXPECT_FALSE(mouseHeld(0));
  const Vector2f cursor(3.0f, 4.0f);
  // The first call comes before any input manager exists and must not fail; its effect is checked
  // only after the second call, further down.
  setCursor(&cursor);
  Object* object = Object::CreateInstance(ClassID(InputManager));
  ASSERT_NE(object, nullptr);
  object->Reset();
  // Registering the reset manager in the context is what lets the bindings find it;
  // DestroySingleObject later clears the entry, as the last check shows.
  SetManagerPtrInContext(ManagerContext::kInputManager, object);
  InputManager& input = *static_cast<InputManager*>(object);
  input.SetKeyState(32, true);
  // Mouse buttons are keys offset by kMouseButtonKeyCode, so button 2 is kMouseButtonKeyCode + 2.
  input.SetKeyState(kMouseButtonKeyCode + 2, true);
  input.SetMousePosition(Vector2f(5.0f, 6.0f));
  EXPECT_TRUE(keyDown(32));
  EXPECT_FALSE(keyDown(33));
  EXPECT_TRUE(mouseHeld(2));
  EXPECT_FALSE(mouseHeld(0));
  // After the frame ends, key 32 is no longer down and releasing button 2 counts as that button's
  // up event.
  input.InputEndFrame();
  input.SetKeyState(kMouseButtonKeyCode + 2, false);
  EXPECT_TRUE(mouseUp(2));
  EXPECT_FALSE(keyDown(32));
  const Vector3f position = mousePosition();
  // The two-dimensional mouse position comes back with z set to 0.
  EXPECT_EQ(position.x, 5.0f);
  EXPECT_EQ(position.y, 6.0f);
  EXPECT_EQ(position.z, 0.0f);
  setCursor(&cursor);
  EXPECT_EQ(input.GetCompositionCursorPos().x, 3.0f);
  EXPECT_EQ(input.GetCompositionCursorPos().y, 4.0f);
  DestroySingleObject(object);
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kInputManager), nullptr);
}

class DeviceBindingTest : public ::testing::Test {
 protected:
  // Installing the deterministic shell for each test and removing it afterwards makes the machine
  // name, idle timer and Documents folder the ones the test sets.
  void SetUp() override { InstallPlatformShell(&m_Shell); }
  void TearDown() override { InstallPlatformShell(nullptr); }

  shell::DeterministicShell m_Shell;
};

TEST_F(DeviceBindingTest, TheGenerationComesFromTheMachineNameAndDimmingFromTheIdleTimer) {
  auto* generation = Binding<int()>("KorvoEngine.iPhoneSettings::get_generation");
  auto* canDarken = Binding<void(mono_bool)>("KorvoEngine.iPhoneSettings::set_screenCanDarken");
  ASSERT_TRUE(generation && canDarken);
  const struct {
    const char* machine;
    int generation;
  } machines[] = {{"iPad2,2", 10}, {"iPhone3,2", 8}, {"iPod4,1", 9}, {"x86_64", 0}, {"", 0}};
  for (const auto& m : machines) {
    m_Shell.SetMachineName(m.machine);
    // Cached device information is cleared so that each new machine name is read afresh.
    ResetDeviceInfoCaches();
    EXPECT_EQ(generation(), m.generation) << m.machine;
  }
  // The binding inverts its argument: a screen that cannot darken disables the idle timer.
  canDarken(false);
  EXPECT_TRUE(m_Shell.IsIdleTimerDisabled());
  canDarken(true);
  EXPECT_FALSE(m_Shell.IsIdleTimerDisabled());
}

// The orientations are 0 (none asked for) to 5 (automatic); any other
// integer is refused with an error and the request stays.
TEST_F(DeviceBindingTest, ARequestedOrientationOutside0To5IsRefused) {
  auto* set = Binding<void(int)>("KorvoEngine.iPhoneSettings::set_screenOrientation");
  ASSERT_NE(set, nullptr);
  CreateScreenManager();
  ScreenManager& screen = GetScreenManager();
  for (int orientation : {0, 3, 5}) {
    set(orientation);
    EXPECT_EQ(screen.GetRequestedOrientation(), orientation);
  }
  for (int refused : {6, -1, 1000}) {
    ConsoleCapture console;
    set(refused);
    // The last accepted request was 5, which is kAutoRotation, and each refused value leaves it in
    // place.
    EXPECT_EQ(screen.GetRequestedOrientation(), kAutoRotation) << refused;
    // Each refusal logs exactly one error.
    EXPECT_EQ(console.Count("is not one of 0 to 5"), 1) << console.Text();
  }
  ReleaseScreenManager();
}

TEST(KeyboardBindingTest, TheAutorotationPropertiesSetTheirOwnOrientationsFlag) {
  const char* const setters[] = {"KorvoEngine.iPhoneKeyboard::set_autorotateToPortrait",
                                 "KorvoEngine.iPhoneKeyboard::set_autorotateToPortraitUpsideDown",
                                 "KorvoEngine.iPhoneKeyboard::set_autorotateToLandscapeLeft",
                                 "KorvoEngine.iPhoneKeyboard::set_autorotateToLandscapeRight"};
  for (int orientation = 1; orientation <= 4; ++orientation) {
    auto* set = Binding<void(mono_bool)>(setters[orientation - 1]);
    ASSERT_NE(set, nullptr);
    for (const bool value : {true, false}) {
      // Presetting every flag to the opposite value makes a change to any other orientation's flag
      // show up in the check below.
      for (int other = 1; other <= 4; ++other) SetKeyboardAutorotation(other, !value);
      set(value);
      for (int other = 1; other <= 4; ++other)
        EXPECT_EQ(GetKeyboardAutorotation(other), other == orientation ? value : !value) << orientation << other;
    }
  }
}

TEST_F(DeviceBindingTest, ScreenshotsStayInsideTheDocumentsFolder) {
  EnsureMonoTestRuntime();
  const std::string documents = TestTemporaryPath("documents");
  // The folder may already exist from an earlier run, so EEXIST is accepted too.
  ASSERT_EQ(mkdir(documents.c_str(), 0700) == 0 || errno == EEXIST, true);
  m_Shell.SetDocumentsFolder(documents);
  auto* capture = Binding<void(MonoString*)>("KorvoEngine.Application::CaptureScreenshot");
  ASSERT_NE(capture, nullptr);
  // Each refused name climbs out through a ".." component; ".." inside a file name, as in
  // "frame..1", is accepted below.
  for (const char* refused : {"../outside.png", "shots/../../up.png", ".."}) {
    ConsoleCapture console;
    capture(Text(refused));
    EXPECT_FALSE(HasQueuedScreenshot()) << refused;
    EXPECT_EQ(console.Count("must stay inside the Documents folder"), 1) << refused;
  }
  // A leading "/" still names a file inside the folder.
  for (const char* accepted : {"shot.png", "/tmp/absolute.png", "shots/frame..1.png"}) {
    capture(Text(accepted));
    EXPECT_TRUE(HasQueuedScreenshot()) << accepted;
    // Taking the queued screenshot reports an error here, and the capture keeps it from the test's
    // output.
    ConsoleCapture console;
    TakeQueuedScreenshot();  // no device here: reported, and forgotten
    EXPECT_FALSE(HasQueuedScreenshot());
  }
}

// Each test builds and loads its own script bundle through ScriptBundleTest.
class ApplicationBindingTest : public ScriptBundleTest {};

// The runtime's own crash handler ends a process that calls managed code
// from an unknown thread with status 0, so the call runs in a child that
// must reach its own exit status.
TEST_F(ApplicationBindingTest, ALogCallbackFromAThreadTheRuntimeDoesNotKnowReachesOnlyTheConsole) {
  // LoadManagers returns error text, and an empty string means the bundle loaded.
  ASSERT_EQ(LoadManagers(Build("logthread", "", {})), "");
  auto* define = Binding<void(mono_bool, mono_bool)>("KorvoEngine.Application::SetLogCallbackDefined");
  ASSERT_NE(define, nullptr);
  // The threadsafe style runs the death-test child by re-executing the test binary instead of
  // forking a process that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child logs from a new thread with the callback defined, undefines it, and leaves through
  // std::_Exit(7), which skips destructors; the parent expects status 7 and the message on stderr.
  EXPECT_EXIT(
      {
        define(true, true);
        std::thread logger([] { ReportLogMessage("from a foreign thread", 0, KORVO_FILE, __LINE__, kLog); });
        logger.join();
        define(false, false);
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "from a foreign thread");
}

TEST_F(ApplicationBindingTest, ATextAssetGivesItsTextOrNothingForBytesThatAreNoText) {
  ASSERT_EQ(LoadManagers(Build("textasset", "", {})), "");
  auto* getText = Binding<MonoString*(MonoObject*)>("KorvoEngine.TextAsset::get_text");
  ASSERT_NE(getText, nullptr);
  TextAsset* asset = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
  ASSERT_NE(asset, nullptr);
  MonoObject* wrapper = ObjectToScriptingObject(asset);
  ASSERT_NE(wrapper, nullptr);
  // The wrapper's managed class must be TextAsset for get_text to be the right call.
  EXPECT_EQ(mono_class_get_name(mono_object_get_class(wrapper)), std::string("TextAsset"));
  // Multibyte UTF-8 text and the empty string must both round-trip unchanged.
  for (const std::string& text : {std::string("line one\nline two \xC3\xA9 \xE2\x9C\x93"), std::string()}) {
    asset->SetScriptUnchecked(text);
    EXPECT_EQ(MonoStringToCpp(getText(wrapper)), text);
  }
  asset->SetScriptUnchecked("bad \xFF\xFE bytes");
  MonoString* invalid = getText(wrapper);
  ASSERT_NE(invalid, nullptr);
  // Bytes that are not valid UTF-8 give an empty managed string, not null.
  EXPECT_EQ(mono_string_length(invalid), 0);
  DestroySingleObject(asset);
}

// The record a managed keyboard owns goes back through the main thread's
// release queue once, however often the finaliser's call comes.
TEST_F(ApplicationBindingTest, AKeyboardRecordIsQueuedForReleaseOnceAndNeutralAfterwards) {
  ASSERT_EQ(LoadManagers(Build("keyboard", "", {})), "");
  using Arguments = KeyboardConstructorArguments;
  auto* construct = Binding<void(MonoObject*, Arguments)>(
      "KorvoEngine.iPhoneKeyboard::iPhoneKeyboard_InternalConstructorHelper");
  auto* destroy = Binding<void(MonoObject*)>("KorvoEngine.iPhoneKeyboard::Destroy");
  auto* getText = Binding<MonoString*(MonoObject*)>("KorvoEngine.iPhoneKeyboard::get_text");
  auto* setText = Binding<void(MonoObject*, MonoString*)>("KorvoEngine.iPhoneKeyboard::set_text");
  auto* done = Binding<mono_bool(MonoObject*)>("KorvoEngine.iPhoneKeyboard::get_done");
  MonoClass* klass = GetMonoManager()->FindClassInImages("KorvoEngine", "iPhoneKeyboard");
  ASSERT_TRUE(construct && destroy && getText && setText && done && klass);
  MonoObject* keyboard = mono_object_new(mono_domain_get(), klass);
  // Draining first releases records left from earlier work, so the count read later starts from
  // this test's own state.
  DrainMainThreadReleases();
  construct(keyboard, Arguments{Text("hello"), Text("name"), 7, 1, 0, 1, 0});
  // A second constructor call replaces the record at once (main thread).
  construct(keyboard, Arguments{Text("again"), Text(""), 0, 0, 1, 0, 0});
  // The native record pointer lives in the managed object's first field.
  ASSERT_NE(ReadFirstFieldPointer(keyboard, klass), nullptr);
  EXPECT_EQ(MonoStringToCpp(getText(keyboard)), "again");
  setText(keyboard, Text("typed"));
  EXPECT_EQ(MonoStringToCpp(getText(keyboard)), "typed");
  EXPECT_FALSE(done(keyboard));
  const size_t queued = GetQueuedMainThreadReleaseCount();
  destroy(keyboard);
  destroy(keyboard);
  EXPECT_EQ(ReadFirstFieldPointer(keyboard, klass), nullptr);
  // Two Destroy calls clear the field and queue exactly one release.
  EXPECT_EQ(GetQueuedMainThreadReleaseCount(), queued + 1);
  // Once destroyed, the keyboard gives empty text, is not done and ignores setText.
  EXPECT_EQ(MonoStringToCpp(getText(keyboard)), "");
  EXPECT_FALSE(done(keyboard));
  setText(keyboard, Text("ignored"));
  // Draining returns how many records it released, which covers the earlier queue plus this
  // keyboard's record.
  EXPECT_EQ(DrainMainThreadReleases(), queued + 1);
}

// A testing aid: mode 1 reports a fatal error and goes on, 0 and 2 end the
// process abnormally, other modes do nothing.
TEST(ApplicationCommitSuicideTest, OnlyTheEndingModesEndTheProcess) {
  auto* commit = Binding<void(int)>("KorvoEngine.Application::CommitSuicide");
  ASSERT_NE(commit, nullptr);
  {
    ConsoleCapture console;
    // Modes 1, 3 and -1 return; only mode 1 logs, which is why the count is one.
    commit(1);
    commit(3);
    commit(-1);
    EXPECT_EQ(console.Count("Intentionally caused fatal error"), 1);
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both calls run in death-test children; mode 0 must print "CommitSuicide 0" before ending.
  EXPECT_DEATH(commit(2), "");
  EXPECT_DEATH(commit(0), "CommitSuicide 0");
}

}  // namespace
