/*
 * Builds and takes down a headless render frame for camera tests. SetUp makes the render manager,
 * render settings and scene as test managers, starts the device through a host that creates the
 * OpenGL ES device, and starts the shader library. It then adds a camera object that clears to a
 * solid colour, with its far plane at 100. MaterialOf and the caller's gameObjects list record
 * what a test makes. TearDown destroys all of it, then resets shared shader state, the managers,
 * the device and the GL state.
 */
#include "Tests/GLSupport/CameraFrameRig.h"

#include <gtest/gtest.h>

#include "External/pixwright/Library/ShaderBuilder.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "Tests/Support/ConsoleCapture.h"

GfxDevice* CameraFrameRig::Host::CreateMainWindowAndDevice() { return CreateGfxDeviceGLES(); }

void CameraFrameRig::SetUp(int width, int height) {
  // ASSERT_TRUE returns from SetUp on failure while the managers are still null, and TearDown's
  // null checks then skip them.
  ASSERT_TRUE(EnsureTestGLContext());
  manager = static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
  settings = static_cast<RenderSettings*>(MakeTestManager(ClassID(RenderSettings), ManagerContext::kRenderSettings));
  scene = static_cast<Scene*>(MakeTestManager(ClassID(Scene), ManagerContext::kScene));
  framebuffer.reset(new TestFramebuffer(width, height));
  {
    ConsoleCapture quiet;
    SetGfxDeviceHost(&m_Host);
    ASSERT_TRUE(InitializeGfxDevice());
  }
  Pixwright::Initialize();
  InstallShaderLibraryHosts();
  // The window rect matches the framebuffer: a 64 x 32 frame gives Rectf(0, 0, 64, 32).
  manager->SetWindowRect(Rectf(0, 0, float(width), float(height)));
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("camera", "Transform", nullptr);
  gameObjects.push_back(gameObject);
  camera = static_cast<Camera*>(AddComponent(*gameObject, ClassID(Camera)));
  camera->SetClearFlags(kCameraClearSolidColor);
  camera->SetFar(100);
}

void CameraFrameRig::TearDown(void (*afterGameObjects)()) {
  // Game objects go before the loose objects, and those go newest first: MaterialOf pushes the
  // shader before its material, so the material is destroyed before the shader it uses.
  for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
  gameObjects.clear();
  if (afterGameObjects) afterGameObjects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) DestroySingleObject(*it);
  objects.clear();
  Material::ForgetDefault();
  Shader::CleanupErrorShader();
  Pixwright::CleanupGlobalProperties();
  Pixwright::SetGlobalFogMode(0);
  if (scene) RemoveTestManager(scene, ManagerContext::kScene);
  if (settings) RemoveTestManager(settings, ManagerContext::kRenderSettings);
  if (manager) RemoveTestManager(manager, ManagerContext::kRenderManager);
  scene = nullptr;
  settings = nullptr;
  manager = nullptr;
  camera = nullptr;
  DestroyGfxDevice();
  SetGfxDeviceHost(nullptr);
  framebuffer.reset();
  ResetTestGLState();
}

Material* CameraFrameRig::MaterialOf(const std::string& text) {
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  shader->SetScript(text);
  objects.push_back(shader);
  Material* material = Material::CreateMaterial(shader, 0);
  objects.push_back(material);
  return material;
}
