// The generated start-up registrations: the build switches, the
// platform-invoke table and its functions as scripts reach them, and the
// order of the scripting API's binding tables.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <set>
#include <string>

#include "Runtime/ExportGenerated/PlatformInvokeSymbols.h"
#include "Runtime/ExportGenerated/StartupRegistration.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Tests/Player/PlayerTestEnvironment.h"

TEST(StartupRegistrationTest, ScriptModulesLeaveTheGyroscopeOffAndTheDirectInvokeOn) {
  gEnableGyroscope = true;
  gDirectAOTInvoke = false;
  registerScriptModules();
  EXPECT_FALSE(gEnableGyroscope);
  EXPECT_TRUE(gDirectAOTInvoke);
}

TEST(StartupRegistrationTest, ThePlatformInvokeTableListsEachKitsFunctionsInOrderAsExportedSymbols) {
  const std::vector<PlatformInvokeSymbol>& symbols = GetPlatformInvokeSymbols();
  ASSERT_EQ(symbols.size(), 102u);
  // Game Center, Facebook, Twitter, then the AR kit, each kit's first and last.
  const struct {
    size_t index;
    const char* name;
  } landmarks[] = {{0, "_gameCenterIsGameCenterAvailable"}, {42, "_gameCenterMultiplayerFindAllActivity"},
                   {43, "_facebookInit"},                     {58, "_facebookGraphRequest"},
                   {59, "_twitterInit"},                      {66, "_twitterGetHomeTimeline"},
                   {67, "cameraDeviceSetFlashTorchMode"},     {101, "virtualButtonSetAreaRectangle"}};
  for (const auto& landmark : landmarks) EXPECT_STREQ(symbols[landmark.index].name, landmark.name);
  std::set<std::string> names;
  void* executable = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(executable, nullptr);
  for (const PlatformInvokeSymbol& symbol : symbols) {
    EXPECT_TRUE(names.insert(symbol.name).second) << symbol.name;
    // The runtime resolves "__Internal" through the executable's exports.
    EXPECT_EQ(dlsym(executable, symbol.name), symbol.address) << symbol.name;
  }
  dlclose(executable);
}

TEST(StartupRegistrationTest, ScriptsCallThePlatformFunctionsWhichAnswerNeutrallyWithoutLoggingArguments) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle("invoke", {""});
  const ChildRun run = RunInChild([&] {
    registerScriptModules();
    StartPlayerWithoutGraphics(bundle);
    MonoClass* probe = GetMonoManager()->FindClassInImages("KorvoPlayerTests", "PlatformInvokeProbe");
    MonoMethod* call = probe ? mono_class_get_method_from_name(probe, "Call", 0) : nullptr;
    if (!call) {
      AddTrace("no probe");
      return;
    }
    for (int i = 0; i < 2; ++i) {
      MonoObject* exception = nullptr;
      MonoObject* result = mono_runtime_invoke(call, nullptr, nullptr, &exception);
      if (exception || !result) {
        AddTrace("exception");
        return;
      }
      char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
      AddTrace(text);
      mono_free(text);
    }
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "False '' 0 False '' 0") << run.output;
  // Each function says once that its kit is absent; credentials never appear.
  for (const char* line : {"The Game Center kit is not present in this player: _gameCenterReportScore does nothing.",
                           "The Twitter kit is not present in this player: _twitterLogin does nothing.",
                           "The augmented-reality kit is not present in this player: qcarGetBufferSize does nothing."}) {
    const size_t first = run.output.find(line);
    EXPECT_NE(first, std::string::npos) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find(line, first + 1), std::string::npos) << line;
  }
  EXPECT_EQ(run.output.find("hunter2"), std::string::npos);
}

TEST(StartupRegistrationTest, BindingTablesFollowTheScriptingApisClassOrder) {
  // The order of the classes that have bindings so far, as the generated
  // registration lists them.
  const char* const order[] = {
      "Animation", "AnimationCurve", "AnimationEvent",
      "AssetBundleCreateRequest", "Resources", "ScriptableObject", "Coroutine", "AudioSource", "SystemInfo",
      "PlayerPrefs", "LayerMask",
      "GUIText",
      "GL",
      "RenderTexture",
      "Screen",
      "LightmapSettings",
      "Graphics",
      "Skybox",
      "Projector",
      "Renderer",
      "Material", "Mesh",
      "MeshFilter",
      "SkinnedMeshRenderer", "ParticleEmitter",
      "Texture2D",
      "Texture", "Shader",
      "QualitySettings",
      "GUI", "GUIClip", "GUISettings", "GUIStyle", "GUIUtility", "IDList", "Gizmos",
      "iPhoneKeyboard", "iPhoneSettings", "Matrix4x4",
      "Quaternion", "Vector3",
      "CapsuleCollider", "MeshCollider", "SphereCollider", "BoxCollider", "Collider", "Physics",
      "TextAsset", "KorvoLogWriter", "AsyncOperation",
      "Application", "Behaviour", "Camera", "Debug", "MonoBehaviour",
      "Input", "Object", "Component", "Light", "GameObject",
      "GameObject",  // its animation members, with the animation calls
      "GameObject",  // its audio accessor, with the audio calls
      "GameObject",  // its network view, with the network calls
      "Transform", "Time", "Random",
      "BitStream"};  // not among the listed classes: after them
  const std::vector<InternalCallTable>& tables = GetBindingTables();
  ASSERT_EQ(tables.size(), sizeof(order) / sizeof(order[0]));
  for (size_t i = 0; i < tables.size(); ++i) {
    ASSERT_GT(tables[i].count, 0u) << i;
    const std::string prefix = std::string("KorvoEngine.") + order[i] + "::";
    for (size_t c = 0; c < tables[i].count; ++c)
      EXPECT_EQ(std::string(tables[i].calls[c].name).rfind(prefix, 0), 0u) << tables[i].calls[c].name;
  }
}
