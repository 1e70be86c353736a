/*
 * Implements the camera component: its defaults and the clamping of its settings, registration
 * with the render manager, lazily rebuilt view and projection matrices, and conversions between
 * screen, viewport and world. Three dirty flags tie the matrices together: a transform change
 * dirties world-to-camera and world-to-clip, settings changes go through DirtyProjection, and
 * world-to-clip is rebuilt from the other two when it is asked for. Setting a matrix explicitly
 * turns off its implicit rebuild until it is reset. Changes the manager must see, such as a loaded
 * depth or a new target texture, remove the camera and add it again.
 */
#include "Runtime/Camera/Camera.h"

#include <cmath>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS_HAS_INIT(Camera)
IMPLEMENT_OBJECT_SERIALIZE(Camera)

Camera::Camera(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {
  // Space for the visible list is reserved up front. The culler, created later, is built over this
  // same vector.
  m_VisibleList.reserve(200);
  m_RenderLoop.reset(new RenderLoop());
  // Reset sets every serialized default, so a new camera matches a reset one.
  Reset();
}

Camera::~Camera() {
  if (RenderManager* manager = GetRenderManager()) manager->RemoveCamera(this);
  m_Culler.reset();
}

Culler& Camera::GetCuller() {
  // The culler is created on first use. RemoveFromManager calls this too, so a camera that never
  // culled gets one only to flush it.
  if (!m_Culler) m_Culler.reset(new Culler(m_VisibleList));
  return *m_Culler;
}

// Transform messages only mark the matrices dirty; they are rebuilt on the next query.
void Camera::InitializeClass() { REGISTER_MESSAGE(Camera, kTransformChanged, OnTransformChanged); }

void Camera::Reset() {
  Behaviour::Reset();
  m_ClearFlags = kCameraClearSkybox;
  m_BackGroundColor = ColorRGBA(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
  m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
  m_NearClip = 0.3f;
  m_FarClip = 1000.0f;
  m_FieldOfView = 60.0f;
  m_Orthographic = false;
  m_OrthographicSize = 100.0f;
  m_Depth = 0.0f;
  // -1 is the lowest rendering path value; CheckConsistency clamps the value to -1..2.
  m_RenderingPath = -1;
  m_Aspect = 1.0f;
  // Every cached matrix starts dirty, so the first query builds it.
  m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::CheckConsistency() {
  Behaviour::CheckConsistency();
  if (m_RenderingPath < -1) m_RenderingPath = -1;
  if (m_RenderingPath > 2) m_RenderingPath = 2;
  // Only perspective cameras get a minimum near plane. Example: near 0.001 becomes 0.01, and a far
  // plane of 0.005 then becomes 0.02.
  if (!m_Orthographic && m_NearClip < 0.01f) m_NearClip = 0.01f;
  if (m_FarClip < m_NearClip + 0.01f) m_FarClip = m_NearClip + 0.01f;
}

void Camera::PostLoad(int mode) {
  Behaviour::PostLoad(mode);
  // When bit 0 of mode is set, re-registration is skipped. Otherwise a camera that is already
  // added is removed and added again, so the manager picks up the loaded values.
  if ((mode & 1) == 0 && IsAddedToManager()) {
    // A loaded depth takes effect.
    if (RenderManager* manager = GetRenderManager()) {
      manager->RemoveCamera(this);
      manager->AddCamera(this);
    }
  }
  // Fields loaded behind the setters' backs may have changed, so every matrix is dirtied again.
  m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
  UpdateAspectIfImplicit();
  ConvertLegacyClearFlags();
}

void Camera::ConvertLegacyClearFlags() {
  // Values 1..4 are current clear flags and pass unchanged; any other value is converted once
  // here.
  if (m_ClearFlags >= 1 && m_ClearFlags <= 4) return;
  // An old value on a camera that shows a skybox of its own keeps it.
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  const Skybox* skybox = gameObject ? gameObject->QueryComponent<Skybox>() : nullptr;
  const RenderSettings* settings = GetRenderSettings();
  // This keeps the skybox only when the skybox component is enabled, a skybox material resolves
  // and the camera is not orthographic.
  if (skybox && skybox->GetEnabled() && settings && settings->GetSkyboxMaterial().Deref() && !m_Orthographic) {
    m_ClearFlags = kCameraClearSkybox;
    return;
  }
  // The remaining values map as listed, and any value not listed falls back to the skybox.
  const uint32_t stored = m_ClearFlags;
  if (stored == 0x100)
    m_ClearFlags = kCameraClearDepthOnly;
  else if (stored == 0x4000 || stored == 0x4100)
    m_ClearFlags = kCameraClearSolidColor;
  else if (stored == 0)
    m_ClearFlags = kCameraClearDontClear;
  else
    m_ClearFlags = kCameraClearSkybox;
}

void Camera::AddToManager() {
  if (RenderManager* manager = GetRenderManager()) manager->AddCamera(this);
  UpdateAspectIfImplicit();
  // Position tracking starts from where the camera is when it is added, with zero velocity.
  m_LastPosition = GetPosition();
  m_Velocity = Vector3f(0, 0, 0);
}

void Camera::RemoveFromManager() {
  GetCuller().Flush();
  if (RenderManager* manager = GetRenderManager()) manager->RemoveCamera(this);
}

void Camera::OnTransformChanged(int) {
  m_DirtyWorldToCamera = true;
  m_DirtyWorldToClip = true;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() {
  // After SetWorldToCameraMatrix the implicit flag is off, so the set matrix stays even while the
  // dirty flag is up.
  if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera) {
    Matrix4x4f flip;
    // Scaling Z by -1 makes the transform's +Z look down the camera's -Z. A game object without a
    // Transform gets the flip alone.
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    if (Korvo::GameObject* gameObject = GetGameObjectPtr())
      if (Transform* transform = gameObject->QueryComponent<Transform>())
        worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    m_WorldToCamera = flip;
    m_WorldToCamera *= worldToLocal;
    m_DirtyWorldToCamera = false;
  }
  return m_WorldToCamera;
}

const Matrix4x4f& Camera::GetProjectionMatrix() {
  if (m_DirtyProjection && m_ImplicitProjection) {
    // The orthographic half-height is the size and the half-width is the size times the aspect.
    // Size 5 with aspect 2 gives -10..10 by -5..5.
    if (m_Orthographic)
      m_Projection.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                            m_OrthographicSize, m_NearClip, m_FarClip);
    else
      m_Projection.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
    m_DirtyProjection = false;
  }
  return m_Projection;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() {
  if (m_DirtyWorldToClip) {
    // Projection times world-to-camera, in this order, so points reach camera space before they
    // are projected.
    m_WorldToClip = GetProjectionMatrix();
    m_WorldToClip *= GetWorldToCameraMatrix();
    m_DirtyWorldToClip = false;
  }
  return m_WorldToClip;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() {
  Matrix4x4f inverse;
  // The inverse is computed in full on every call; it is not cached.
  Matrix4x4f::Invert_Full(GetWorldToCameraMatrix(), inverse);
  return inverse;
}

Matrix4x4f Camera::GetClipToWorldMatrix() {
  Matrix4x4f inverse;
  Matrix4x4f::Invert_Full(GetWorldToClipMatrix(), inverse);
  return inverse;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix) {
  m_Projection = matrix;
  // With the implicit flag cleared, field of view, aspect and clip changes no longer rebuild the
  // projection until ResetProjectionMatrix.
  m_ImplicitProjection = false;
  m_DirtyWorldToClip = true;
}

void Camera::ResetProjectionMatrix() {
  m_ImplicitProjection = true;
  DirtyProjection();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix) {
  m_WorldToCamera = matrix;
  m_ImplicitWorldToCamera = false;
  m_DirtyWorldToClip = true;
}

void Camera::SetAspect(float aspect) {
  m_Aspect = aspect;
  // The aspect is marked explicit, so it is no longer recomputed from the pixel rect; ResetAspect
  // makes it implicit again.
  m_ImplicitAspect = false;
  DirtyProjection();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect) { m_NormalizedViewPortRect = rect; }

void Camera::SetLayerCullDistances(const float* distances) {
  // Exactly 32 values are read, one per layer, so the caller's array must hold that many.
  for (int i = 0; i < 32; ++i) m_LayerCullDistances[i] = distances[i];
}

bool Camera::HasTargetTexture() const { return GetTargetTexture() != nullptr; }

RenderTexture* Camera::GetTargetTexture() const {
  Object* target = m_TargetTexture.Deref();
  // A reference that resolves to an object of another class counts as no target.
  return target && target->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(target) : nullptr;
}

RenderTexture* Camera::GetCurrentTargetTexture() const {
  Object* target = m_CurrentTargetTexture.Deref();
  return target && target->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(target) : nullptr;
}

void Camera::SetTargetTexture(RenderTexture* texture) {
  const int id = texture ? texture->GetInstanceID() : 0;
  // Setting the same texture again returns early, so the camera is not registered again.
  if (m_TargetTexture.GetInstanceID() == id) return;
  RenderManager* manager = GetRenderManager();
  const bool wasCurrent = manager && manager->GetCurrentCamera() == this;
  const bool hadTarget = m_TargetTexture.GetInstanceID() != 0;
  m_TargetTexture = ClassIDPPtr<ClassID(RenderTexture)>(id);
  // The camera is added again only while it is registered, so the manager sees the new target.
  if (manager && IsAddedToManager()) {
    manager->RemoveCamera(this);
    manager->AddCamera(this);
  }
  // The current camera is restored only when it switched from one texture to another. Setting a
  // first target, or clearing one, leaves the current camera to the manager.
  if (wasCurrent && hadTarget && id != 0) manager->SetCurrentCamera(this);
}

Vector3f Camera::GetPosition() const {
  if (Korvo::GameObject* gameObject = GetGameObjectPtr())
    if (Transform* transform = gameObject->QueryComponent<Transform>()) return transform->GetPosition();
  return Vector3f(0, 0, 0);
}

Rectf Camera::GetPixelRect() const {
  // A target texture that no longer resolves renders into the window's size.
  float width = 128, height = 128;
  if (const RenderTexture* target = GetTargetTexture()) {
    width = static_cast<float>(target->GetWidth());
    height = static_cast<float>(target->GetHeight());
  } else if (RenderManager* manager = GetRenderManager()) {
    width = manager->GetWindowRect().width;
    height = manager->GetWindowRect().height;
  }
  const Rectf& v = m_NormalizedViewPortRect;
  float x0 = v.x * width, y0 = v.y * height;
  float x1 = x0 + v.width * width, y1 = y0 + v.height * height;
  // The rect is clipped to the target. Example: normalized (-0.5, 0, 1, 1) on 800x600 becomes x 0,
  // width 400.
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > width) x1 = width;
  if (y1 > height) y1 = height;
  const float w = x1 - x0 < 0 ? 0 : x1 - x0;
  const float h = y1 - y0 < 0 ? 0 : y1 - y0;
  return Rectf(x0, y0, w, h);
}

void Camera::ResetAspect() {
  // Example: a pixel rect of 800 by 600 gives an aspect of about 1.333.
  const Rectf rect = GetPixelRect();
  // An empty rectangle keeps the last aspect instead of dividing by zero.
  if (rect.height > 0 && rect.width > 0) m_Aspect = rect.width / rect.height;
  m_ImplicitAspect = true;
  DirtyProjection();
}

bool Camera::IsValidToRender() const {
  const Rectf& v = m_NormalizedViewPortRect;
  // A viewport thinner than 1e-5 in either direction, or lying wholly outside 0..1, is not
  // rendered.
  if (v.width <= 1e-5f || v.height <= 1e-5f) return false;
  if (v.x > 1 || v.x + v.width < 0) return false;
  if (v.y > 1 || v.y + v.height < 0) return false;
  if (m_FarClip <= m_NearClip) return false;
  if (m_Orthographic) {
    if (std::fabs(m_OrthographicSize) < 1e-6f) return false;
  } else if (m_NearClip <= 0 || std::fabs(m_FieldOfView) < 1e-6f) {
    return false;
  }
  return true;
}

void Camera::GetLayerCullDistances(float* out) const {
  // A nonzero distance is reported relative to the far clip, and zero stays zero. Example: 50 with
  // a far clip of 1000 gives -950.
  for (int i = 0; i < 32; ++i) out[i] = m_LayerCullDistances[i] != 0 ? m_LayerCullDistances[i] - m_FarClip : 0;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point) {
  // The pixel rect is rounded to whole pixels before projecting.
  const RectInt viewport = RoundRectToRectInt(GetPixelRect());
  Vector3f out;
  CameraProject(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, out);
  return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) {
  const RectInt viewport = RoundRectToRectInt(GetPixelRect());
  Vector3f out;
  // When unprojection fails, the answer is the world origin.
  if (!CameraUnProject(point, GetCameraToWorldMatrix(), GetClipToWorldMatrix(), viewport, out))
    return Vector3f(0, 0, 0);
  return out;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const {
  const Rectf rect = GetPixelRect();
  // Example: rect (100, 0, 400, 300) and point x 300 give viewport x 0.5; z passes through
  // unchanged.
  return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) { return ScreenToViewportPoint(WorldToScreenPoint(point)); }

Ray Camera::ScreenPointToRay(const Vector3f& point) {
  const RectInt viewport = RoundRectToRectInt(GetPixelRect());
  const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
  const Matrix4x4f clipToWorld = GetClipToWorldMatrix();
  Vector3f nearPoint, farPoint;
  Ray ray;
  // The ray passes through the unprojected points at depths near and near + 1. If either
  // unprojection fails, the ray starts at the camera and points along world +Z.
  if (CameraUnProject(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, viewport, nearPoint) &&
      CameraUnProject(Vector3f(point.x, point.y, m_NearClip + 1.0f), cameraToWorld, clipToWorld, viewport, farPoint)) {
    ray.origin = nearPoint;
    ray.direction = Normalize(farPoint - nearPoint);
  } else {
    ray.origin = GetPosition();
    ray.direction = Vector3f(0, 0, 1);
  }
  return ray;
}
