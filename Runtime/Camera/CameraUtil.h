#pragma once
// Helpers shared by cameras, culling, the GUI, the skybox and the blits:
// the one rounding rule from float pixel rectangles to integer ones, pixel
// and full-screen orthographic matrices, saving the device's matrices
// around a temporary change, frustum planes from a matrix, and projecting
// points between world and screen space.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
  RectInt() = default;
  RectInt(int inX, int inY, int inWidth, int inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
  bool operator==(const RectInt& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
};

// x and y rounded to the nearest integer (halves upwards), width and height
// by adding 0.5 and truncating.
RectInt RoundRectToRectInt(const Rectf& rect);
// The rounded rectangle as the device viewport.
void SetViewportRectf(GfxDevice& device, const Rectf& rect);
// Projection: orthographic over the pixel rectangle, near -1, far 100; the
// view becomes identity when asked.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity);
// Projection: orthographic over 0..1 x 0..1; view identity.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear = -1.0f, float zFar = 100.0f);

// The device's view, world and projection matrices, saved at construction
// and set back (view first, so the world survives) at destruction.
class DeviceMatrixState {
 public:
  explicit DeviceMatrixState(GfxDevice& device);
  ~DeviceMatrixState() { Restore(); }
  DeviceMatrixState(const DeviceMatrixState&) = delete;
  DeviceMatrixState& operator=(const DeviceMatrixState&) = delete;
  void Save();
  void Restore();

 private:
  GfxDevice& m_Device;
  Matrix4x4f m_World, m_View, m_Projection;
};

// The six planes (left, right, bottom, top, near, far) of a projection
// matrix, normalized; a point is inside when every plane's distance >= 0.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane* planes);
// M (p, 1) divided by w; false with (0, 0, 0) when w is about 0.
bool PerspectiveMultiplyPoint3(const Matrix4x4f& matrix, const Vector3f& point, Vector3f& out);
// World point to screen pixels with z the distance in front of the camera.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& viewport, Vector3f& out);
// Screen pixels with z the distance back to world space.
bool CameraUnProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& viewport, Vector3f& out);
