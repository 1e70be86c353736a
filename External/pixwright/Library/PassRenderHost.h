#pragma once
// Installed by: Runtime/Camera/CameraGrabHost.cpp (InstallCameraGrabHost, at camera class registration).
// What a grab pass asks of the render loop above the shader library: the
// camera and the temporary render textures it copies the screen into. The
// engine installs the real host; until then there is no camera, so grab
// passes do nothing.
class Texture;

namespace Pixwright {

class PassRenderHost {
 public:
  virtual ~PassRenderHost() = default;
  // The size a grab copies (the active render texture's, else the current
  // camera's pixel rectangle); false when there is no current camera.
  virtual bool GetGrabSize(int* width, int* height) {
    (void)width;
    (void)height;
    return false;
  }
  // A temporary render texture of that size from the pool, or null.
  virtual Texture* GetTemporaryTexture(int width, int height) {
    (void)width;
    (void)height;
    return nullptr;
  }
  // Gives a texture of GetTemporaryTexture back to the pool.
  virtual void ReleaseTemporaryTexture(Texture* texture) { (void)texture; }
  // Copies the current camera's viewport into the texture.
  virtual void GrabScreen(Texture* texture) { (void)texture; }
  // Makes the grabbed texture the global texture property (bilinear, with
  // the camera's screen-space texture matrix).
  virtual void PublishGrabTexture(Texture* texture, int propertyID) {
    (void)texture;
    (void)propertyID;
  }
};

// Never null: the neutral host when none is installed.
PassRenderHost& GetPassRenderHost();
// Installs the host (not owned); null restores the neutral one.
void SetPassRenderHost(PassRenderHost* host);

}  // namespace Pixwright
