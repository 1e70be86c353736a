#pragma once
// A headless frame for tests that render through a camera: the render
// manager, render settings and scene, the device over a test framebuffer,
// the shader library, and one camera clearing to a solid colour.
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Tests/GLSupport/GLESTestContext.h"

class Camera;
class Material;
class Object;
class RenderManager;
class RenderSettings;
class Scene;
namespace Korvo {
class GameObject;
}

class CameraFrameRig {
 public:
  // Call from a fixture's SetUp (it asserts); classes must be registered.
  void SetUp(int width, int height);
  // Destroys the game objects, runs afterGameObjects (when given), destroys
  // the objects newest first and takes everything else down.
  void TearDown(void (*afterGameObjects)() = nullptr);
  // A material over a new shader of that text; both are destroyed at TearDown.
  Material* MaterialOf(const std::string& text);

  RenderManager* manager = nullptr;
  RenderSettings* settings = nullptr;
  Scene* scene = nullptr;
  Camera* camera = nullptr;
  std::unique_ptr<TestFramebuffer> framebuffer;
  std::vector<Korvo::GameObject*> gameObjects;
  std::vector<Object*> objects;

 private:
  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override;
  } m_Host;
};
