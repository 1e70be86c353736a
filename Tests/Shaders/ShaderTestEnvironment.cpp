/*
 * Prepares each shader test and undoes it: SetUp needs the shared GL context, registers the
 * classes, starts a GLES device through Host, initializes the shader library with the engine's
 * hosts and installs a fresh ScriptMapper as manager. Shaders made by MakeShader or
 * MakePendingShader are kept in objects and registered in that mapper by instance id. TearDown
 * undoes SetUp in reverse order: the objects, the mapper, the error shader, the device and the GL
 * state.
 */
#include "Tests/Shaders/ShaderTestEnvironment.h"

#include "External/pixwright/Library/ShaderBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"

KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

void EnsureShaderTestClassesRegistered() { EnsureGfxTestClassesRegistered(); }

GfxDevice* ShaderTest::Host::CreateMainWindowAndDevice() { return CreateGfxDeviceGLES(); }

void ShaderTest::SetUp() {
  ASSERT_TRUE(EnsureTestGLContext());
  EnsureShaderTestClassesRegistered();
  {
    // Console output from starting the device is captured and dropped while quiet lives.
    ConsoleCapture quiet;
    SetGfxDeviceHost(&m_Host);
    ASSERT_TRUE(InitializeGfxDevice());
  }
  Pixwright::Initialize();
  InstallShaderLibraryHosts();
  mapper = static_cast<ScriptMapper*>(MakeTestManager(ClassID(ScriptMapper), ManagerContext::kScriptMapper));
}

void ShaderTest::TearDown() {
  // Destroyed in reverse creation order, while the mapper still exists.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) DestroySingleObject(*it);
  objects.clear();
  RemoveTestManager(mapper, ManagerContext::kScriptMapper);
  Shader::CleanupErrorShader();
  DestroyGfxDevice();
  SetGfxDeviceHost(nullptr);
  ResetTestGLState();
}

void ShaderTest::Register(Shader* shader, const std::string& name) {
  mapper->GetShaders().Add(ShaderReference(shader->GetInstanceID()), name);
}

Shader* ShaderTest::MakeShader(const std::string& text, const std::string& name) {
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  objects.push_back(shader);
  shader->SetScript(text);
  // Registration follows SetScript, so an empty name can take the name the parse produced.
  Register(shader, name.empty() ? shader->GetShaderName() : name);
  return shader;
}

Shader* ShaderTest::MakePendingShader(const std::string& text, const std::string& name) {
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  objects.push_back(shader);
  shader->SetScriptUnchecked(text);
  // The parse is left pending here, so there is no parsed name yet and the caller must supply one.
  shader->PostLoadThreaded();
  Register(shader, name);
  return shader;
}
