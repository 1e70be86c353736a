// What happens when a camera is culled and rendered: the messages to its
// game object's scripts, the render target and viewport, the matrices and
// per-camera built-in shader values, and the clear. The scene walk and the
// render loop join with the culler and the render loop.
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/CameraTimeSource.h"
#include "Runtime/Camera/FlareLayer.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineFrameHost.h"
#include "Runtime/Misc/QualitySettings.h"

namespace {

// Nesting count of culls and renders, read through GetCameraRenderDepth; it is only changed
// through RenderDepthScope.
int gRenderDepth = 0;

// Turned off at the start of every RenderDepthTextures call, so it stays on only for a camera that
// draws its depth texture under soft-particle quality.
const char* const kSoftParticlesKeyword = "SOFTPARTICLES_ON";
// Depth-texture mode bits and what the depth textures need of the device.
constexpr int kDepthTextureModeDepth = 1;
constexpr int kDepthTextureModeDepthNormals = 2;
constexpr int kDepthTextureShaderLevel = 20;
constexpr int kRTFormatARGB32 = 0;
constexpr int kRTFormatDepth = 1;
// A 16-bit depth buffer.
constexpr int kDepthTextureDepthFormat = 1;

// Lowers the count on every exit path, early returns included.
struct RenderDepthScope {
  RenderDepthScope() { ++gRenderDepth; }
  ~RenderDepthScope() { --gRenderDepth; }
};

void SendToGameObject(Camera& camera, const MessageIdentifier& message) {
  MessageData data;
  camera.SendMessage(message, data);
}

float CurrentTime() { return static_cast<float>(GetCameraFrameTime().currentTime); }

float InverseDeltaTime() { return GetCameraFrameTime().inverseDeltaTime; }

}  // namespace

// A nested render, such as a depth texture drawn inside a camera render, reads 2 or more.
int GetCameraRenderDepth() { return gRenderDepth; }

void Camera::Cull() { DoCull(false); }

// Forced culls run even when the camera is inactive or disabled, as script-driven renders need.
void Camera::CullExplicit() { DoCull(true); }

void Camera::DoCull(bool force) {
  // Cleared first, so a camera that is not valid to render is left with nothing visible rather
  // than a stale list.
  m_VisibleList.clear();
  if (!IsValidToRender()) return;
  RenderDepthScope depth;
  // "OnPreCull" is sent whenever the camera is valid, even when inactive or disabled and not
  // forced; only the cull itself is skipped.
  SendToGameObject(*this, kPreCull);
  // Taken after "OnPreCull": scripts may change the camera there.
  const Matrix4x4f worldToClip = GetWorldToClipMatrix();
  if ((IsActive() && GetEnabled()) || force) {
    float layerDistances[32];
    GetLayerCullDistances(layerDistances);
    GetCuller().Cull(GetPosition(), worldToClip, GetCullingMask(), layerDistances, GetCameraFrameTime().frameCount);
  }
}

void Camera::Render(int flags, Shader* replacement, const std::string& replacementTag) {
  if (!IsValidToRender()) return;
  {
    RenderDepthScope depth;
    const Vector3f position = GetPosition();
    // Velocity is the distance moved since the last render times the inverse frame time, e.g. 0.5
    // units at 60 per second gives 30 units per second.
    m_Velocity = (position - m_LastPosition) * InverseDeltaTime();
    m_LastPosition = position;
    // Set before the depth textures, because the render-target and grab hosts read the current
    // camera.
    if (RenderManager* manager = GetRenderManager()) manager->SetCurrentCamera(this);
    RenderDepthTextures();
    // A replacement-shader render never prepares image filters, so the scene is not sent into
    // their first target.
    SetupRender(replacement ? flags : flags | kRenderFlagPrepareImageFilters);
    DoRender(replacement, replacementTag);
    RenderTexture* const targetTexture = GetTargetTexture();
    // Lens flares, "OnRenderObject", image filters and the GUI layer run for
    // explicit renders and cameras still enabled, never for a replacement
    // shader's render.
    if (!replacement && ((flags & kRenderFlagExplicit) || GetEnabled())) {
      RenderPostSceneLayers();
      RenderImageFilterSource();
      m_ImageFilters.DoRender(targetTexture);
      // Recorded after the filters, so GetCurrentTargetTexture reports the camera's own target
      // rather than the filters' first target.
      m_CurrentTargetTexture = ClassIDPPtr<ClassID(RenderTexture)>(targetTexture ? targetTexture->GetInstanceID() : 0);
      if ((flags & kRenderFlagExplicit) || GetEnabled()) RenderGUILayer();
    } else {
      m_CurrentTargetTexture = ClassIDPPtr<ClassID(RenderTexture)>(targetTexture ? targetTexture->GetInstanceID() : 0);
      // Disabled during its render: no filters run, and the scene's texture
      // goes back to the pool now rather than at the next render, with the
      // camera's own target current instead of it.
      RenderTexture* const first = m_ImageFilters.GetFirstTarget();
      if (first && RenderTexture::GetActive() == first) RenderTexture::SetActive(targetTexture, -1);
      m_ImageFilters.ReleaseFirstTarget();
    }
  }
  // Outside the depth scope and run for every valid render, so temporary buffers and depth
  // textures never outlive it.
  m_RenderLoop->ReleaseTemporaryBuffers();
  ReleaseTemporaryRenderTextures();
}

void Camera::RenderDepthTextures() {
  // Disabled before any early return, so a camera without depth textures does not inherit the
  // previous camera's keyword.
  DisableGlobalShaderKeyword(kSoftParticlesKeyword);
  const int mode = m_DepthTextureMode;
  const GraphicsCaps& caps = GetGraphicsCaps();
  if (mode == 0 || !RenderTexture::IsEnabled() || caps.shaderCaps < kDepthTextureShaderLevel ||
      !caps.supportsRenderTextureFormat[kRTFormatDepth])
    return;
  if (const QualitySettings* quality = GetQualitySettings())
    if (quality->GetCurrent().softParticles && (mode & kDepthTextureModeDepth))
      EnableGlobalShaderKeyword(kSoftParticlesKeyword);
  // The keyword is decided before this check, so a camera that is not valid to render can still
  // leave it enabled.
  if (!IsValidToRender()) return;
  ScriptMapper* mapper = GetScriptMapper();
  // Mode 3 sets both bits and draws both textures: depth first, then depth and normals.
  if (mode & kDepthTextureModeDepth)
    RenderDepthTexture(mapper ? mapper->FindShader("Hidden/Camera-DepthTexture") : nullptr, kRTFormatDepth,
                       ColorRGBA(1, 1, 1, 1), m_DepthTexture, "_CameraDepthTexture");
  if (mode & kDepthTextureModeDepthNormals)
    RenderDepthTexture(mapper ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr, kRTFormatARGB32,
                       ColorRGBA(0.5f, 0.5f, 1, 1), m_DepthNormalsTexture, "_CameraDepthNormalsTexture");
}

void Camera::RenderDepthTexture(Shader* shader, int colorFormat, const ColorRGBA& clearColor, RenderTexture*& field,
                                const char* globalName) {
  if (!shader || !shader->IsSupported()) return;
  RenderBufferManager* pool = GetRenderBufferManager();
  if (!pool) return;
  // Any texture left from an earlier call goes back to the pool first; if the new one cannot be
  // had, the field stays null and the global keeps its previous texture.
  if (field) pool->ReleaseTempBuffer(field);
  field = nullptr;
  const Rectf rect = GetPixelRect();
  // The pixel rect's size is cut to whole pixels, e.g. 640.7 by 480.2 gives 640 by 480.
  RenderTexture* texture = pool->GetTempBuffer(int(rect.width), int(rect.height), kDepthTextureDepthFormat,
                                               colorFormat, false);
  if (!texture) return;
  field = texture;
  RenderTexture::SetActive(texture, -1);
  GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, clearColor, 1, 0);
  // Flags 0 leave the depth texture active; this only sets the matrices and shader values, with
  // the visible list from the last cull.
  SetupRender(0);
  {
    RenderDepthScope depth;
    RenderWithReplacementShader(m_VisibleList, shader, "RenderType");
  }
  Pixwright::GetGlobalProperties().SetTexture(GetPropertyNameID(globalName), texture);
}

void Camera::ReleaseTemporaryRenderTextures() {
  RenderBufferManager* pool = GetRenderBufferManager();
  // Both fields end up null even when no pool exists to take the textures back.
  for (RenderTexture** field : {&m_DepthTexture, &m_DepthNormalsTexture}) {
    if (*field && pool) pool->ReleaseTempBuffer(*field);
    *field = nullptr;
  }
}

void Camera::RenderExplicit(int flags, Shader* replacement, const std::string& replacementTag) {
  // Renderers enabled or moved earlier in the frame join the scene before
  // this render culls it (the player loop does so only before its own).
  GetEngineFrameHost().UpdateDirtyRenderers();
  RenderManager* manager = GetRenderManager();
  const bool restore = (flags & kRenderFlagDontRestoreState) == 0;
  GfxDevice& device = GetGfxDevice();
  int viewport[4] = {0, 0, 0, 0};
  // Saved through references rather than raw pointers, so a camera or texture destroyed during the
  // render resolves to null instead of dangling.
  PPtr<Camera> savedCamera;
  PPtr<Object> savedTarget;
  Matrix4x4f world, view, projection;
  if (restore) {
    device.GetViewport(viewport);
    savedCamera = PPtr<Camera>(manager ? manager->GetCurrentCamera() : nullptr);
    savedTarget = PPtr<Object>(RenderTexture::GetActive());
    world = device.GetWorldMatrix();
    view = device.GetViewMatrix();
    projection = device.GetProjectionMatrix();
  }
  if (manager) manager->SetCurrentCamera(this);
  // Aspect is refreshed before culling, because the cull uses the world-to-clip matrix.
  UpdateAspectIfImplicit();
  CullExplicit();
  Render(flags | kRenderFlagExplicit, replacement, replacementTag);
  if (!restore) return;
  Camera* previous = savedCamera.Deref();
  if (manager) manager->SetCurrentCamera(previous);
  // The previous camera's set-up runs before the saved device matrices are put back, so the saved
  // view and projection win over it.
  if (previous) previous->SetupRender(0);
  Object* target = savedTarget.Deref();
  // A saved object that is no longer a render texture, or is gone, restores the screen.
  RenderTexture::SetActive(target && target->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(target)
                                                                                    : nullptr,
                           -1);
  device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(projection);
}

void Camera::SetupRender(int flags) {
  GfxDevice& device = GetGfxDevice();
  // The viewport is always recorded in the manager; the device only gets it with
  // kRenderFlagSetRenderTarget.
  const RectInt viewport = RoundRectToRectInt(GetPixelRect());
  RenderManager* manager = GetRenderManager();
  if (manager) manager->SetCurrentViewport(viewport);
  if (flags & kRenderFlagPrepareImageFilters) m_ImageFilters.Prepare();
  // With filters the scene goes into their first target, unless the camera
  // draws over the screen (the filters then start from a copy of it).
  RenderTexture* targetTexture = GetTargetTexture();
  // Choice of target: no texture for a screen grab; else the filters' first target; else the
  // camera's own. For example, a camera with a target texture and clear flags 3 does not grab, so
  // its prepared filters' first target is used.
  if (NeedsScreenGrab())
    targetTexture = nullptr;
  else if (RenderTexture* first = m_ImageFilters.GetFirstTarget())
    targetTexture = first;
  m_CurrentTargetTexture = ClassIDPPtr<ClassID(RenderTexture)>(targetTexture ? targetTexture->GetInstanceID() : 0);
  if (flags & kRenderFlagSetRenderTarget) {
    RectInt target = viewport;
    if (targetTexture) {
      // For a cube map the face comes from m_TargetCubeFace; other textures pass -1.
      RenderTexture::SetActive(targetTexture, targetTexture->GetIsCubemap() ? m_TargetCubeFace : -1);
      // The whole texture when it is the filters' first target, else the pixel rect.
      target = RoundRectToRectInt(GetRenderTargetRect());
    } else {
      RenderTexture::SetActive(nullptr, -1);
      // For the screen this is the rounded pixel rect just stored in the manager.
      if (manager) target = manager->GetCurrentViewport();
    }
    device.SetViewport(target.x, target.y, target.width, target.height);
  }
  // The matrices and shader values are set for every flag combination, which is why flag 0 is used
  // to re-apply a camera's set-up.
  device.SetProjectionMatrix(GetProjectionMatrix());
  device.SetViewMatrix(GetWorldToCameraMatrix());
  SetupShaderParameters();
}

bool Camera::NeedsScreenGrab() const {
  return !GetTargetTexture() && (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearDontClear);
}

Rectf Camera::GetRenderTargetRect() const {
  RenderTexture* const first = m_ImageFilters.GetFirstTarget();
  // Compared with the last set-up's choice, so this rect is only the whole texture between a
  // set-up that picked the first target and the next set-up.
  if (first && GetCurrentTargetTexture() == first)
    return Rectf(0, 0, static_cast<float>(first->GetWidth()), static_cast<float>(first->GetHeight()));
  return GetPixelRect();
}

void Camera::RenderImageFilterSource() {
  RenderTexture* const first = m_ImageFilters.GetFirstTarget();
  // Only in the screen-grab case, where the scene went to the screen rather than into the first
  // target.
  if (!first || !NeedsScreenGrab()) return;
  const RectInt rect = RoundRectToRectInt(GetPixelRect());
  first->GrabPixels(rect.x, rect.y, rect.width, rect.height);
}

void Camera::SetupShaderParameters() {
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  const Vector3f position = GetPosition();
  values.SetVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(position, 0));
  // For near 0.3 and far 1000 this gives (1, 0.3, 1000, 0.001).
  values.SetVectorParam(kShaderVecProjectionParams, Vector4f(1, m_NearClip, m_FarClip, 1.0f / m_FarClip));
  const Rectf rect = GetPixelRect();
  values.SetVectorParam(kShaderVecScreenParams,
                        Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));
  const float farOverNear = m_FarClip / m_NearClip;
  // With near 0.3 and far 1000, far/near is about 3333.33, giving about (-3332.33, 3333.33,
  // -3.33233, 3.33333); the last two are computed in double.
  values.SetVectorParam(kShaderVecZBufferParams,
                        Vector4f(1.0f - farOverNear, farOverNear,
                                 static_cast<float>((1.0 - farOverNear) / static_cast<double>(m_FarClip)),
                                 static_cast<float>(farOverNear / static_cast<double>(m_FarClip))));
  // Identity when there is no game object or Transform; the transform's matrices ignore scale.
  Matrix4x4f cameraToWorld = Matrix4x4f::identity, worldToCamera = Matrix4x4f::identity;
  if (Korvo::GameObject* gameObject = GetGameObjectPtr()) {
    if (Transform* transform = gameObject->QueryComponent<Transform>()) {
      cameraToWorld = transform->GetLocalToWorldMatrixNoScale();
      worldToCamera = transform->GetWorldToLocalMatrixNoScale();
    }
  }
  values.SetMatrixParam(kShaderMatWorldToCamera, worldToCamera);
  values.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld);
  const float t = CurrentTime();
  const float pi = 3.14159274f;
  // At t = 10 this gives (0.5, 10, 20, 30).
  values.SetVectorParam(kShaderVecTime, Vector4f(t * 0.05f, t, t * 2, t * 3));
  values.SetVectorParam(kShaderVecSinTime, Vector4f(std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t)));
  values.SetVectorParam(kShaderVecCosTime, Vector4f(std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t)));
  // For non-negative t each component wraps into 0..pi, e.g. t = 4 gives about 0.858 in the first.
  values.SetVectorParam(kShaderVecPiTime, Vector4f(std::fmod(t, pi), std::fmod(2 * t, pi), std::fmod(3 * t, pi),
                                                   std::fmod(4 * t, pi)));
}

void Camera::DoRender(Shader* replacement, const std::string& replacementTag) {
  if (!IsValidToRender()) return;
  // With a replacement shader there are no "OnPreRender"/"OnPostRender" messages, and the clear
  // ignores the skybox, so all of a skybox camera's buffers are cleared.
  if (!replacement) SendToGameObject(*this, kPreRender);
  Clear(!replacement);
  if (replacement)
    RenderWithReplacementShader(m_VisibleList, replacement, replacementTag);
  else
    DoRenderLoop(*this, *m_RenderLoop, 0, m_VisibleList);
  // Reset after either render path, so normalization state does not carry into later drawing.
  GetGfxDevice().SetNormalizationBackface(kNormalizationDisabled, false);
  if (!replacement) SendToGameObject(*this, kPostRender);
}

void Camera::Clear(bool considerSkybox) {
  unsigned bits = 0;
  const bool skybox = considerSkybox && GetSkyboxMaterial() != nullptr;
  // Flags 4 clear nothing; 3 clear depth and stencil; 1 with a skybox material clears depth and
  // stencil, since RenderSkybox covers the color later; 1 without a skybox, 2, or any other value
  // clears everything.
  switch (m_ClearFlags) {
    case kCameraClearDontClear:
      return;
    case kCameraClearDepthOnly:
      bits = kGfxClearDepth | kGfxClearStencil;
      break;
    default:
      bits = m_ClearFlags == kCameraClearSkybox && skybox ? kGfxClearDepth | kGfxClearStencil : kGfxClearAll;
      break;
  }
  GfxDevice& device = GetGfxDevice();
  // The scissor limits the clear to the camera's rectangle, so other cameras' viewports on the
  // same target survive.
  const RectInt rect = RoundRectToRectInt(GetRenderTargetRect());
  device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
  device.Clear(bits, m_BackGroundColor, 1.0f, 0);
  device.DisableScissor();
}

void Camera::RenderPostSceneLayers() {
  Korvo::Component* layer = QueryComponentByClassID(GetGameObject(), ClassID(FlareLayer));
  // Flares need an enabled FlareLayer, but "OnRenderObject" is invoked whenever a render manager
  // exists.
  if (layer && static_cast<FlareLayer*>(layer)->GetEnabled()) GetFlareManager().RenderFlares();
  if (RenderManager* manager = GetRenderManager()) manager->InvokeOnRenderObject();
}

void Camera::RenderGUILayer() {
  Korvo::Component* layer = QueryComponentByClassID(GetGameObject(), ClassID(GUILayer));
  if (layer && static_cast<GUILayer*>(layer)->GetEnabled()) static_cast<GUILayer*>(layer)->Render();
}

Material* Camera::GetSkyboxMaterial() const {
  if (Korvo::GameObject* gameObject = GetGameObjectPtr()) {
    const Skybox* skybox = gameObject->QueryComponent<Skybox>();
    // The component's material wins only when the component is enabled and has one; otherwise the
    // render settings decide.
    if (skybox && skybox->GetEnabled())
      if (Material* material = skybox->GetMaterial()) return material;
  }
  const RenderSettings* settings = GetRenderSettings();
  if (!settings) return nullptr;
  Object* object = settings->GetSkyboxMaterial().Deref();
  // A settings reference that resolves to anything other than a Material counts as no skybox.
  return object && object->IsDerivedFrom(ClassID(Material)) ? static_cast<Material*>(object) : nullptr;
}

Matrix4x4f Camera::GetSkyboxProjectionMatrix(float nearPlane) const {
  Matrix4x4f projection;
  // Always a perspective, even for an orthographic camera.
  projection.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, m_FarClip);
  return projection;
}

void Camera::RenderSkybox() {
  // Only clear flags 1 draw the skybox; the render loop may call this for any camera.
  if (m_ClearFlags != kCameraClearSkybox) return;
  if (Material* material = GetSkyboxMaterial()) DrawSkybox(material, *this);
}

void Camera::ClearWithSkybox(bool clearDepth, Camera* camera) {
  if (!camera) return;
  Material* material = camera->GetSkyboxMaterial();
  // Without a material nothing is done at all, not even the requested depth clear.
  if (!material) return;
  GfxDevice& device = GetGfxDevice();
  device.SetProjectionMatrix(camera->GetProjectionMatrix());
  device.SetViewMatrix(camera->GetWorldToCameraMatrix());
  // Only depth and stencil are cleared, so the color passed is not used.
  if (clearDepth) device.Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
  DrawSkybox(material, *camera);
}
