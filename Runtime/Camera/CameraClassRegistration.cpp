/*
 * Registers the camera library's classes with the class registry and, partway through, connects
 * render textures and the shader library's grab passes to the render manager.
 * CameraRenderTargetHost answers viewport, camera-rectangle and read-origin questions from the
 * render manager and its current camera. The grab host comes from CameraGrabHost.cpp. The flare
 * and halo classes are registered on their own, by RegisterUnlistedCameraClasses.
 */
#include "Runtime/Camera/CameraClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraGrabHost.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTargetHost.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace {

// What render textures, the temporary pool and screen reads ask of the
// render manager and its current camera.
class CameraRenderTargetHost final : public RenderTargetHost {
 public:
  // Returns false and leaves the outputs untouched when there is no render manager; otherwise
  // copies the manager's current viewport, which SetupRender sets to the camera's rounded pixel
  // rect.
  bool GetCurrentViewport(int& x, int& y, int& width, int& height) const override {
    const RenderManager* manager = GetRenderManager();
    if (!manager) return false;
    const RectInt& viewport = manager->GetCurrentViewport();
    x = viewport.x;
    y = viewport.y;
    width = viewport.width;
    height = viewport.height;
    return true;
  }
  // Fails when no camera is rendering, so callers outside a camera's render get false.
  bool GetCurrentCameraPixelRect(Rectf& rect) const override {
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    if (!camera) return false;
    rect = camera->GetPixelRect();
    return true;
  }
  // Texture reads from the screen start at the window rectangle's origin,
  // reads from a render texture at (0, 0).
  void GetReadPixelsOrigin(float& x, float& y) const override {
    // The manager is only looked up when no render texture is active, so any active texture gives
    // (0, 0), and so does the screen with no manager.
    const RenderManager* manager = RenderTexture::GetActive() ? nullptr : GetRenderManager();
    x = manager ? manager->GetWindowRect().x : 0.0f;
    y = manager ? manager->GetWindowRect().y : 0.0f;
  }
};

}  // namespace

DECLARE_REGISTER_CLASS(Scene)
DECLARE_REGISTER_CLASS(RenderManager)
DECLARE_REGISTER_CLASS(RenderSettings)
DECLARE_REGISTER_CLASS(HaloManager)
DECLARE_REGISTER_CLASS(Camera)
DECLARE_REGISTER_CLASS(Light)
DECLARE_REGISTER_CLASS(GUIElement)
DECLARE_REGISTER_CLASS(GUILayer)
DECLARE_REGISTER_CLASS(Skybox)
DECLARE_REGISTER_CLASS(Projector)
DECLARE_REGISTER_CLASS(FlareLayer)
DECLARE_REGISTER_CLASS(Flare)
DECLARE_REGISTER_CLASS(LensFlare)
DECLARE_REGISTER_CLASS(Halo)
DECLARE_REGISTER_CLASS(HaloLayer)

void RegisterCameraClasses() {
  RegisterClass_Scene();
  RegisterClass_RenderManager();
  RegisterClass_RenderSettings();
  RegisterClass_HaloManager();
  RegisterClass_Camera();
  RegisterClass_Light();
  // A function-local static, so the pointer handed to SetRenderTargetHost stays valid until the
  // program exits; both hosts are installed once Camera and Light are registered.
  static CameraRenderTargetHost renderTargetHost;
  SetRenderTargetHost(&renderTargetHost);
  InstallCameraGrabHost();
  RegisterClass_GUIElement();
  RegisterClass_GUILayer();
  RegisterClass_Skybox();
  RegisterClass_Projector();
  RegisterClass_FlareLayer();
}

// Separate from RegisterCameraClasses, so a caller can leave these four classes out.
void RegisterUnlistedCameraClasses() {
  RegisterClass_Flare();
  RegisterClass_LensFlare();
  RegisterClass_Halo();
  RegisterClass_HaloLayer();
}
