/*
 * Serves the shader library's grab passes, which copy what has been drawn into a texture that
 * later passes sample. A grab is sized from the active render texture or from the current camera's
 * pixel rect, then borrowed from the temporary render-texture pool. It is filled from the camera's
 * screen rectangle and published as a global texture whose matrix maps each fragment to its own
 * screen position. It is then handed back to the pool. Every callback reads the render manager's
 * current camera, so grabs only work while a camera is rendering.
 */
#include "Runtime/Camera/CameraGrabHost.h"

#include <cmath>

#include "External/pixwright/Library/PassRenderHost.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace {

Camera* CurrentCamera() {
  const RenderManager* manager = GetRenderManager();
  return manager ? manager->GetCurrentCamera() : nullptr;
}

int Truncated(float value) { return static_cast<int>(value + 0.5f); }
int Rounded(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

class CameraGrabHost final : public Pixwright::PassRenderHost {
 public:
  // Returns false with no current camera and leaves the sizes untouched; an active render texture
  // takes precedence over the camera's rectangle.
  bool GetGrabSize(int* width, int* height) override {
    Camera* camera = CurrentCamera();
    if (!camera) return false;
    if (const RenderTexture* target = RenderTexture::GetActive()) {
      *width = target->GetWidth();
      *height = target->GetHeight();
    } else {
      const Rectf rect = camera->GetPixelRect();
      *width = Truncated(rect.width);
      *height = Truncated(rect.height);
    }
    return true;
  }

  Texture* GetTemporaryTexture(int width, int height) override {
    RenderBufferManager* pool = GetRenderBufferManager();
    // Null when there is no pool.
    return pool ? pool->GetTempBuffer(width, height, 2, 0, false) : nullptr;
  }

  void ReleaseTemporaryTexture(Texture* texture) override {
    RenderBufferManager* pool = GetRenderBufferManager();
    // The cast relies on the texture coming from GetTemporaryTexture.
    if (pool && texture) pool->ReleaseTempBuffer(static_cast<RenderTexture*>(texture));
  }

  void GrabScreen(Texture* texture) override {
    Camera* camera = CurrentCamera();
    if (!camera || !texture) return;
    // The origin is rounded with floor and the size with Truncated, e.g. a rect at x = 10.5 with
    // width 320.4 grabs from 11, 320 wide.
    const Rectf rect = camera->GetPixelRect();
    // This device renders into targets the right way up, so the grabbed
    // texture keeps its positive vertical texel size.
    static_cast<RenderTexture*>(texture)->GrabPixels(Rounded(rect.x), Rounded(rect.y), Truncated(rect.width),
                                                     Truncated(rect.height));
  }

  void PublishGrabTexture(Texture* texture, int propertyID) override {
    Camera* camera = CurrentCamera();
    if (!texture) return;
    texture->SetFilterMode(1);
    Pixwright::TexEnv& env = Pixwright::GetGlobalProperties().SetTexture(propertyID, texture);
    env.ResetMatrix();
    // The texture is bound and its matrix reset even without a camera; only the screen-position
    // matrix needs the camera's projection.
    if (!camera) return;
    // Clip space to texture space, so that a later pass reads the grabbed
    // screen at each fragment's own screen position (targets are upright
    // here, hence the positive vertical half).
    Matrix4x4f toTexture;
    // A scale and bias of 0.5 maps clip coordinates -1..1 to 0..1 (x = -1 gives 0, x = 1 gives 1
    // when w = 1); multiplied by the projection, the matrix takes camera-space positions straight
    // to texture space.
    toTexture.SetIdentity();
    toTexture.Get(0, 0) = 0.5f;
    toTexture.Get(0, 3) = 0.5f;
    toTexture.Get(1, 1) = 0.5f;
    toTexture.Get(1, 3) = 0.5f;
    toTexture.Get(2, 2) = 0.5f;
    toTexture.Get(2, 3) = 0.5f;
    toTexture *= camera->GetProjectionMatrix();
    env.SetMatrix(toTexture);
    env.texGenMode = 3;
  }
};

// One object with static storage, so the pointer given to SetPassRenderHost never dangles.
CameraGrabHost gCameraGrabHost;

}  // namespace

void InstallCameraGrabHost() { Pixwright::SetPassRenderHost(&gCameraGrabHost); }
