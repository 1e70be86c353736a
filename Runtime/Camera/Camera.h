#pragma once
// Camera: the behaviour that renders the scene from its game object's
// Transform into the screen or a render texture, in the order of its depth
// among the cameras of the render manager. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Shader;

enum CameraClearFlags : uint32_t {
  kCameraClearSkybox = 1,
  kCameraClearSolidColor = 2,
  kCameraClearDepthOnly = 3,
  kCameraClearDontClear = 4,
};

// Bits of Camera::Render's flags.
enum CameraRenderFlags {
  kRenderFlagExplicit = 1,      // Camera.Render: post-scene steps even when disabled
  kRenderFlagSetRenderTarget = 2,
  kRenderFlagPrepareImageFilters = 4,
  kRenderFlagDontRestoreState = 8,
};

// The nesting of culling and rendering (0 outside both).
int GetCameraRenderDepth();

class RenderTexture;
class Material;
class RenderLoop;

struct Ray {
  Vector3f origin;
  Vector3f direction;
};

class Camera : public Behaviour {
  REGISTER_DERIVED_CLASS(Camera, Behaviour)
  DECLARE_OBJECT_SERIALIZE(Camera)

 public:
  Camera(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Camera() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void Reset() override;
  void CheckConsistency() override;
  void PostLoad(int mode) override;
  void AddToManager() override;
  void RemoveFromManager() override;
  // Old clear-flag values of earlier stored files become one of 1..4.
  void ConvertLegacyClearFlags();
  void OnTransformChanged(int mask);

  // Matrices (cached; rebuilt when dirty and implicit).
  const Matrix4x4f& GetWorldToCameraMatrix();
  const Matrix4x4f& GetProjectionMatrix();
  const Matrix4x4f& GetWorldToClipMatrix();
  Matrix4x4f GetCameraToWorldMatrix();
  Matrix4x4f GetClipToWorldMatrix();
  void SetProjectionMatrix(const Matrix4x4f& matrix);
  void ResetProjectionMatrix();
  void SetWorldToCameraMatrix(const Matrix4x4f& matrix);

  Vector3f GetPosition() const;
  // The viewport in pixels of the target (the window for the screen).
  Rectf GetPixelRect() const;
  // The rectangle rendered into: the whole texture while the scene goes
  // into the image filters' first target, else the pixel rect.
  Rectf GetRenderTargetRect() const;
  void ResetAspect();
  void UpdateAspectIfImplicit() {
    if (m_ImplicitAspect) ResetAspect();
  }
  bool IsValidToRender() const;
  // Per layer: distance - far when the layer has one, else 0.
  void GetLayerCullDistances(float* out) const;

  Vector3f WorldToScreenPoint(const Vector3f& point);
  Vector3f ScreenToWorldPoint(const Vector3f& point);
  Vector3f WorldToViewportPoint(const Vector3f& point);
  Vector3f ScreenToViewportPoint(const Vector3f& point) const;
  Ray ScreenPointToRay(const Vector3f& point);

  // Culling and rendering (see CameraRender.cpp).
  void Cull();
  void CullExplicit();
  void DoCull(bool force);
  // With a replacement shader the scene is drawn by it (materials chosen by
  // replacementTag), without "OnPreRender"/"OnPostRender", the skybox, the
  // post-scene layers, the image filters or the GUI layer.
  void Render(int flags, Shader* replacement = nullptr, const std::string& replacementTag = std::string());
  void RenderExplicit(int flags, Shader* replacement = nullptr, const std::string& replacementTag = std::string());
  void SetupRender(int flags);
  void SetupShaderParameters();
  void DoRender(Shader* replacement = nullptr, const std::string& replacementTag = std::string());
  // Before the scene: the depth texture (mode bit 1, "_CameraDepthTexture")
  // and the depth-and-normals texture (bit 2, "_CameraDepthNormalsTexture"),
  // drawn with the built-in replacement shaders into pooled textures that
  // live until the end of this render. Stops at once without render
  // textures, the depth format or shader level 20 (this player's device).
  void RenderDepthTextures();
  // Gives the depth textures of this render back to the pool.
  void ReleaseTemporaryRenderTextures();
  // The depth textures of the render running now; null outside it or when not drawn.
  RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
  RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
  // One depth texture into field, published under globalName; a missing or
  // unsupported shader or no temporary skips it silently.
  void RenderDepthTexture(Shader* shader, int colorFormat, const ColorRGBA& clearColor, RenderTexture*& field,
                          const char* globalName);
  // The lens flares, when the game object has an enabled FlareLayer.
  void RenderPostSceneLayers();
  // The GUILayer of the game object, when there is one and it is enabled.
  void RenderGUILayer();
  // considerSkybox false clears as if the camera had no skybox material.
  void Clear(bool considerSkybox = true);
  // The skybox drawn when the clear flags are 1 (skybox); the render loop
  // calls it between the opaque and the transparent queues.
  void RenderSkybox();
  // An enabled Skybox component's material on the game object, else the
  // render settings' skybox; null for none.
  Material* GetSkyboxMaterial() const;
  // The perspective with the near plane moved (same field of view, aspect and far plane).
  Matrix4x4f GetSkyboxProjectionMatrix(float nearPlane) const;
  // GL.ClearWithSkybox: the camera's matrices, a depth clear when asked, the skybox.
  static void ClearWithSkybox(bool clearDepth, Camera* camera);
  RenderLoop& GetRenderLoop() { return *m_RenderLoop; }

  // Image filters (see ImageFilters.h).
  void AddImageFilter(const ImageFilter& filter) { m_ImageFilters.AddImageFilter(filter); }
  void RemoveImageFilter(const ImageFilter& filter) { m_ImageFilters.RemoveImageFilter(filter); }
  ImageFilters& GetImageFilters() { return m_ImageFilters; }
  // Without a target texture and with clear flags 3 or 4 the camera draws
  // over the screen, and its filters start from a copy of it.
  bool NeedsScreenGrab() const;
  // Copies the camera's screen rectangle into the filters' first target
  // when the camera drew on the screen.
  void RenderImageFilterSource();

  // Fields.
  uint32_t GetClearFlags() const { return m_ClearFlags; }
  void SetClearFlags(uint32_t flags) { m_ClearFlags = static_cast<CameraClearFlags>(flags); }
  const ColorRGBA& GetBackgroundColor() const { return m_BackGroundColor; }
  void SetBackgroundColor(const ColorRGBA& color) { m_BackGroundColor = color; }
  const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
  void SetNormalizedViewportRect(const Rectf& rect);
  float GetDepth() const { return m_Depth; }
  void SetDepth(float depth) { m_Depth = depth; }
  uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
  void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
  float GetNear() const { return m_NearClip; }
  float GetFar() const { return m_FarClip; }
  float GetFov() const { return m_FieldOfView; }
  float GetAspect() const { return m_Aspect; }
  bool GetOrthographic() const { return m_Orthographic; }
  float GetOrthographicSize() const { return m_OrthographicSize; }
  int GetRenderingPathField() const { return m_RenderingPath; }
  void SetRenderingPathField(int value) { m_RenderingPath = value; }
  // Set by scripts only; not part of the stored camera.
  int GetDepthTextureMode() const { return m_DepthTextureMode; }
  void SetDepthTextureMode(int value) { m_DepthTextureMode = value; }
  void SetNear(float value) { m_NearClip = value; DirtyProjection(); }
  void SetFar(float value) { m_FarClip = value; DirtyProjection(); }
  void SetFov(float value) { m_FieldOfView = value; DirtyProjection(); }
  void SetOrthographic(bool value) { m_Orthographic = value; DirtyProjection(); }
  void SetOrthographicSize(float value) { m_OrthographicSize = value; DirtyProjection(); }
  void SetAspect(float aspect);
  void SetLayerCullDistances(const float* distances);
  const Vector3f& GetVelocity() const { return m_Velocity; }
  // Instance id of the target texture (0 for the screen).
  int GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }
  // Whether the target resolves to a render texture (off-screen camera).
  bool HasTargetTexture() const;
  // The target render texture, or null for the screen.
  RenderTexture* GetTargetTexture() const;
  // A new target moves a registered camera between the on-screen and the
  // off-screen cameras.
  void SetTargetTexture(RenderTexture* texture);
  // The render texture the last render set-up chose (null: the screen, or
  // a texture destroyed since).
  RenderTexture* GetCurrentTargetTexture() const;
  // The culler, made on first use.
  Culler& GetCuller();
  // The slots of the renderers the last cull found visible.
  const Culler::VisibleList& GetVisibleList() const { return m_VisibleList; }

 private:
  void DirtyProjection() {
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
  }

  // Stored as "unsigned int"; old files hold other values (ConvertLegacyClearFlags).
  CameraClearFlags m_ClearFlags = kCameraClearSkybox;
  ColorRGBA m_BackGroundColor;
  Rectf m_NormalizedViewPortRect;
  BitField m_CullingMask{0xFFFFFFFFu};
  float m_Depth = 0;
  Vector3f m_Velocity;
  Vector3f m_LastPosition;
  float m_OrthographicSize = 100;
  float m_FieldOfView = 60;
  float m_NearClip = 0.3f;
  float m_FarClip = 1000;
  int32_t m_RenderingPath = -1;
  int m_DepthTextureMode = 0;
  RenderTexture* m_DepthTexture = nullptr;
  RenderTexture* m_DepthNormalsTexture = nullptr;
  float m_LayerCullDistances[32] = {};
  float m_Aspect = 1;
  Matrix4x4f m_WorldToCamera = Matrix4x4f::identity;
  Matrix4x4f m_Projection = Matrix4x4f::identity;
  Matrix4x4f m_WorldToClip = Matrix4x4f::identity;
  bool m_DirtyWorldToCamera = true, m_DirtyProjection = true, m_DirtyWorldToClip = true;
  bool m_ImplicitWorldToCamera = true, m_ImplicitProjection = true, m_ImplicitAspect = true;
  bool m_Orthographic = false;
  ClassIDPPtr<ClassID(RenderTexture)> m_TargetTexture;
  ClassIDPPtr<ClassID(RenderTexture)> m_CurrentTargetTexture;
  // The face rendered into when the target is a cube map; nothing sets it yet.
  int m_TargetCubeFace = 0;
  Culler::VisibleList m_VisibleList;
  std::unique_ptr<Culler> m_Culler;
  std::unique_ptr<RenderLoop> m_RenderLoop;
  ImageFilters m_ImageFilters;
};

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 2);
  transfer.Transfer(m_ClearFlags, "m_ClearFlags", kMetaSetting);
  transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kMetaSetting);
  transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
  transfer.Transfer(m_NearClip, "near clip plane");
  transfer.Transfer(m_FarClip, "far clip plane");
  transfer.Transfer(m_FieldOfView, "field of view", kMetaSetting);
  transfer.Transfer(m_Orthographic, "orthographic");
  transfer.Align();
  transfer.Transfer(m_OrthographicSize, "orthographic size");
  transfer.Transfer(m_Depth, "m_Depth");
  transfer.Transfer(m_CullingMask, "m_CullingMask");
  TransferIntField(transfer, m_RenderingPath, "m_RenderingPath");
  transfer.Transfer(m_TargetTexture, "m_TargetTexture");
}
