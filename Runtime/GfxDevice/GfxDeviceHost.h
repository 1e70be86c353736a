#pragma once
// Installed by: Runtime/Misc/PlayerGraphics.cpp (PlayerInitializeGfxDevice).
// What the graphics device asks of the application host above it: the
// window, surface and device creation, the present of a finished frame, and
// the multisample resolve of the drawing surface into another target. The
// player installs its implementation; until then the neutral answers apply:
// no device, nothing presented, no resolve.
class GfxDevice;

class GfxDeviceHost {
 public:
  virtual ~GfxDeviceHost() = default;

  // Creates the window, the drawing surface and the device; null on failure
  // (the host has reported why). The caller owns the device.
  virtual GfxDevice* CreateMainWindowAndDevice() { return nullptr; }
  // Has the application shell present its surface.
  virtual void PresentFrame() {}
  // Resolves the multisampled drawing surface into the target framebuffer
  // with the given attachments (0 for none); false, doing nothing, when the
  // surface is not multisampled or the target is the surface itself.
  virtual bool ResolveSurfaceToTarget(unsigned target, unsigned colorTexture, unsigned colorRenderbuffer,
                                      unsigned depthTexture, unsigned depthRenderbuffer) {
    (void)target;
    (void)colorTexture;
    (void)colorRenderbuffer;
    (void)depthTexture;
    (void)depthRenderbuffer;
    return false;
  }
};

// The installed host (never null: the neutral host when none is installed).
GfxDeviceHost& GetGfxDeviceHost();
// Installs the host (not owned); null restores the neutral one.
void SetGfxDeviceHost(GfxDeviceHost* host);
