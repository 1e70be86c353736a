/*
 * Free helpers that turn float rectangles into integer viewports, load orthographic projections
 * onto the device, save and restore its three matrices, and map points between world and screen
 * space. CameraProject and CameraUnProject both divide through PerspectiveMultiplyPoint3 and
 * measure z in the same way, from the fourth and third columns of cameraToWorld. That shared
 * measure is what lets CameraUnProject take back the z that CameraProject gives.
 */
#include "Runtime/Camera/CameraUtil.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace {

// Nearest integer with halves rounded up, the same for negative values.
int RoundHalfUp(float value) {
  const float v = value + 0.5f;
  // Adding 0.5 and truncating is a floor only for v >= 0; for negative v, subtracting just under 1
  // first turns truncation toward zero into a floor. For example, -1.5 gives v = -1.0, then
  // -1.99999994, then -1, and -1.7 gives -1.2, then -2.19999994, then -2.
  return v >= 0.0f ? static_cast<int>(v) : static_cast<int>(v - 0.99999994f);
}

}  // namespace

RectInt RoundRectToRectInt(const Rectf& rect) {
  // The size is rounded apart from the origin, so the right edge is not rounded itself: x 10.5
  // with width 99.4 gives x 11 and width 99, a right edge of 110 rather than 109.9.
  return RectInt(RoundHalfUp(rect.x), RoundHalfUp(rect.y), static_cast<int>(rect.width + 0.5f),
                 static_cast<int>(rect.height + 0.5f));
}

void SetViewportRectf(GfxDevice& device, const Rectf& rect) {
  const RectInt r = RoundRectToRectInt(rect);
  device.SetViewport(r.x, r.y, r.width, r.height);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity) {
  Matrix4x4f ortho;
  // Left and right are rect.x and rect.x + rect.width, bottom and top are rect.y and rect.y +
  // rect.height, so rect's corners map to the clip square's corners.
  ortho.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
  device.SetProjectionMatrix(ortho);
  // The world matrix is left as it is in both cases.
  if (setViewToIdentity) device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar) {
  Matrix4x4f ortho;
  ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
  device.SetProjectionMatrix(ortho);
  device.SetViewMatrix(Matrix4x4f::identity);
}

// The snapshot is taken at once, so the destructor has something to restore even when Save is
// never called again.
DeviceMatrixState::DeviceMatrixState(GfxDevice& device) : m_Device(device) { Save(); }

void DeviceMatrixState::Save() {
  m_World = m_Device.GetWorldMatrix();
  m_View = m_Device.GetViewMatrix();
  m_Projection = m_Device.GetProjectionMatrix();
}

void DeviceMatrixState::Restore() {
  // Setting the view makes the world identity: the world goes second.
  m_Device.SetViewMatrix(m_View);
  m_Device.SetWorldMatrix(m_World);
  m_Device.SetProjectionMatrix(m_Projection);
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane* planes) {
  // Index i + 4 * c is row i, column c, so the lambda copies row i of the stored matrix.
  auto row = [&](int i, float* r) {
    for (int c = 0; c < 4; ++c) r[c] = m[i + 4 * c];
  };
  float r0[4], r1[4], r2[4], r3[4];
  row(0, r0);
  row(1, r1);
  row(2, r2);
  row(3, r3);
  const float signs[6] = {1, -1, 1, -1, 1, -1};
  // Plane p is row 3 plus or minus row p / 2: even p adds (left, bottom, near) and odd p subtracts
  // (right, top, far), which gives the header's order.
  const float* rows[6] = {r0, r0, r1, r1, r2, r2};
  for (int p = 0; p < 6; ++p) {
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = r3[c] + signs[p] * rows[p][c];
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A row sum whose normal has zero length becomes an all-zero plane instead of dividing by
    // zero.
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    planes[p].normal = Vector3f(v[0] * inverse, v[1] * inverse, v[2] * inverse);
    // The distance is scaled with the normal, so that dot(normal, point) + distance is a true
    // signed distance.
    planes[p].distance = v[3] * inverse;
  }
}

bool PerspectiveMultiplyPoint3(const Matrix4x4f& m, const Vector3f& p, Vector3f& out) {
  const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // A w within 1e-7 of zero cannot be divided by, so the point has no finite image and the caller
  // gets false.
  if (std::fabs(w) > 1.0e-7f) {
    const float inverse = 1.0f / w;
    out = Vector3f(x * inverse, y * inverse, z * inverse);
    return true;
  }
  out = Vector3f(0, 0, 0);
  return false;
}

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& viewport, Vector3f& out) {
  Vector3f clip;
  if (!PerspectiveMultiplyPoint3(worldToClip, p, clip)) {
    out = Vector3f(0, 0, 0);
    return false;
  }
  const Vector3f eye(cameraToWorld[12], cameraToWorld[13], cameraToWorld[14]);
  const Vector3f forward(cameraToWorld[8], cameraToWorld[9], cameraToWorld[10]);
  // Clip x and y of -1..1 stretch across the viewport: with x 0 and width 800, clip -1, 0 and 1
  // give pixels 0, 400 and 800.
  out.x = viewport.x + (clip.x + 1.0f) * viewport.width * 0.5f;
  out.y = viewport.y + (clip.y + 1.0f) * viewport.height * 0.5f;
  // z ignores clip depth. It is the offset from the camera position projected onto the third
  // column of cameraToWorld, then negated.
  out.z = -Dot(forward, p - eye);
  return true;
}

bool CameraUnProject(const Vector3f& s, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& viewport, Vector3f& out) {
  // The pixel is mapped back to -1..1. The fixed clip z of 0.95 only picks some point on that
  // pixel's ray, and its depth is corrected below.
  const Vector3f normalized((s.x - viewport.x) * 2.0f / viewport.width - 1.0f,
                            (s.y - viewport.y) * 2.0f / viewport.height - 1.0f, 0.95f);
  Vector3f q;
  if (!PerspectiveMultiplyPoint3(clipToWorld, normalized, q)) {
    out = Vector3f(0, 0, 0);
    return false;
  }
  const Vector3f eye(cameraToWorld[12], cameraToWorld[13], cameraToWorld[14]);
  const Vector3f forward(cameraToWorld[8], cameraToWorld[9], cameraToWorld[10]);
  // t is q's depth, measured exactly as CameraProject measures z; with a depth of 0, q cannot be
  // scaled to the requested s.z.
  const float t = -Dot(forward, q - eye);
  if (std::fabs(t) < 1.0e-6f) {
    out = Vector3f(0, 0, 0);
    return false;
  }
  const bool perspective =
      clipToWorld[3] != 0.0f || clipToWorld[7] != 0.0f || clipToWorld[11] != 0.0f || clipToWorld[15] != 1.0f;
  if (perspective)
    out = eye + (q - eye) * (s.z / t);
  else
    out = q + forward * (t - s.z);
  return true;
}
