#pragma once
// Installed by: Runtime/Camera/CameraClassRegistration.cpp (RegisterCameraClasses, with the camera classes).
// What render textures, the temporary render-texture pool and texture reads
// from the screen ask of the cameras above them: the viewport the current
// camera renders to, the current camera's pixel rectangle and where screen
// reads start. The camera library installs its implementation when it
// registers its classes; until then the neutral answers apply: no current
// camera, no viewport, reads start at (0, 0).
#include "Runtime/Math/Rect.h"

class RenderTargetHost {
 public:
  virtual ~RenderTargetHost() = default;

  // The render manager's current viewport (x, y, width, height); false,
  // leaving the arguments alone, when there is none.
  virtual bool GetCurrentViewport(int& x, int& y, int& width, int& height) const {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    return false;
  }
  // The pixel rectangle of the camera rendering now; false, leaving rect
  // alone, when no camera is current.
  virtual bool GetCurrentCameraPixelRect(Rectf& rect) const {
    (void)rect;
    return false;
  }
  // Where ReadPixels' source position starts in the bound framebuffer: the
  // origin of the window rectangle while the screen is the target, (0, 0)
  // for a render texture.
  virtual void GetReadPixelsOrigin(float& x, float& y) const { x = y = 0.0f; }
};

// The installed host (never null: the neutral host when none is installed).
RenderTargetHost& GetRenderTargetHost();
// Installs the host (not owned); null restores the neutral one.
void SetRenderTargetHost(RenderTargetHost* host);
