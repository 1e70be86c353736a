// Internal calls of KorvoEngine.Camera. Projection inputs go through the
// camera's setters so that its cached matrices are rebuilt; the plain
// values are stored as they come (no range checks: a script may set a
// negative field of view or a far plane nearer than the near one).
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// Resolves the managed receiver to its Camera and passes an unresolved one, null or without a
// native camera, to RaiseNullExceptionObject; every instance call below goes through it before
// reading or writing anything.
Camera& Self(MonoObject* self) {
  Camera* camera = ScriptingObjectTo<Camera>(self);
  if (!camera) RaiseNullExceptionObject(self);
  return *camera;
}

float Camera_get_fieldOfView(MonoObject* self) { return Self(self).GetFov(); }
void Camera_set_fieldOfView(MonoObject* self, float value) { Self(self).SetFov(value); }
float Camera_get_nearClipPlane(MonoObject* self) { return Self(self).GetNear(); }
void Camera_set_nearClipPlane(MonoObject* self, float value) { Self(self).SetNear(value); }
float Camera_get_farClipPlane(MonoObject* self) { return Self(self).GetFar(); }
void Camera_set_farClipPlane(MonoObject* self, float value) { Self(self).SetFar(value); }
float Camera_get_orthographicSize(MonoObject* self) { return Self(self).GetOrthographicSize(); }
void Camera_set_orthographicSize(MonoObject* self, float value) { Self(self).SetOrthographicSize(value); }
// The camera's bool is widened to mono_bool, so scripts see 1 or 0.
mono_bool Camera_get_orthographic(MonoObject* self) { return Self(self).GetOrthographic(); }
// Any nonzero managed value counts as true, so 2 turns orthographic on just as 1 does.
void Camera_set_orthographic(MonoObject* self, mono_bool value) { Self(self).SetOrthographic(value != 0); }
float Camera_get_aspect(MonoObject* self) { return Self(self).GetAspect(); }
void Camera_set_aspect(MonoObject* self, float value) { Self(self).SetAspect(value); }
// Flags cross as a bit-preserving cast between int and uint32_t: a script value of -1 reaches
// SetClearFlags as 0xFFFFFFFF.
int Camera_get_clearFlags(MonoObject* self) { return static_cast<int>(Self(self).GetClearFlags()); }
void Camera_set_clearFlags(MonoObject* self, int value) { Self(self).SetClearFlags(static_cast<uint32_t>(value)); }
// The same cast applies to the mask, so -1 sets all 32 bits; only the setter is registered for it.
void Camera_set_cullingMask(MonoObject* self, int value) { Self(self).SetCullingMask(static_cast<uint32_t>(value)); }
// The rendering path is stored as the raw int, with no check against known paths.
void Camera_set_renderingPath(MonoObject* self, int value) { Self(self).SetRenderingPathField(value); }
int Camera_get_depthTextureMode(MonoObject* self) { return Self(self).GetDepthTextureMode(); }
void Camera_set_depthTextureMode(MonoObject* self, int value) { Self(self).SetDepthTextureMode(value); }

// Struct values cross by pointer: the getter writes the camera's colour into the caller's storage,
// and the setter below copies it from there.
void Camera_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBA* value) {
  *value = Self(self).GetBackgroundColor();
}
void Camera_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBA* value) {
  Self(self).SetBackgroundColor(*value);
}

void Camera_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* value) {
  *value = Self(self).GetProjectionMatrix();
}
// The matrix is copied into the camera through its setter; ResetProjectionMatrix below is the
// registered way back, and what it restores is decided by Camera.
void Camera_INTERNAL_set_projectionMatrix(MonoObject* self, const Matrix4x4f* value) {
  Self(self).SetProjectionMatrix(*value);
}
void Camera_INTERNAL_CALL_ResetProjectionMatrix(MonoObject* self) { Self(self).ResetProjectionMatrix(); }
void Camera_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value) {
  *value = Self(self).GetWorldToCameraMatrix();
}
void Camera_INTERNAL_set_worldToCameraMatrix(MonoObject* self, const Matrix4x4f* value) {
  Self(self).SetWorldToCameraMatrix(*value);
}
// Only read access is registered for the camera-to-world matrix.
void Camera_INTERNAL_get_cameraToWorldMatrix(MonoObject* self, Matrix4x4f* value) {
  *value = Self(self).GetCameraToWorldMatrix();
}

// Width and height come from the current pixel rect on every call, as floats.
float Camera_get_pixelWidth(MonoObject* self) { return Self(self).GetPixelRect().width; }
float Camera_get_pixelHeight(MonoObject* self) { return Self(self).GetPixelRect().height; }

// Points arrive by pointer and the converted point returns by value.
Vector3f Camera_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position) {
  return Self(self).WorldToScreenPoint(*position);
}
Vector3f Camera_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f* position) {
  return Self(self).WorldToViewportPoint(*position);
}
Vector3f Camera_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f* position) {
  return Self(self).ScreenToWorldPoint(*position);
}
// The script passes a 2D screen point; z is fixed at 0, so (320, 240) is cast as (320, 240, 0).
Ray Camera_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector2f* position) {
  return Self(self).ScreenPointToRay(Vector3f(position->x, position->y, 0.0f));
}

// Static call with no receiver, so no null exception: the camera found by FindMainCamera is
// wrapped as it comes.
MonoObject* Camera_get_main() { return ObjectToScriptingObject(FindMainCamera()); }

MonoObject* Camera_get_current() {
  RenderManager* manager = GetRenderManager();
  // Null when there is no render manager; otherwise the manager's current camera, wrapped.
  return manager ? ObjectToScriptingObject(manager->GetCurrentCamera()) : nullptr;
}

// Flag 2: set the render target and the viewport of this camera.
void Camera_Render(MonoObject* self) { Self(self).RenderExplicit(2); }

MonoObject* Camera_get_targetTexture(MonoObject* self) { return ObjectToScriptingObject(Self(self).GetTargetTexture()); }
// A destroyed texture's wrapper reads as none.
void Camera_set_targetTexture(MonoObject* self, MonoObject* texture) {
  Self(self).SetTargetTexture(ScriptingObjectTo<RenderTexture>(texture));
}

// Stringizes the managed name and prefixes Camera_ for the function: CAMERA_CALL(get_aspect)
// becomes {"KorvoEngine.Camera::get_aspect", SCRIPTING_CALL(Camera_get_aspect)}, so each function
// must be named Camera_ plus its managed name.
#define CAMERA_CALL(name) {"KorvoEngine.Camera::" #name, SCRIPTING_CALL(Camera_##name)}
// A Camera_ function missing from this array is not registered through GetCameraBindings.
const InternalCall kCameraCalls[] = {
    CAMERA_CALL(get_targetTexture),
    CAMERA_CALL(set_targetTexture),
    CAMERA_CALL(get_fieldOfView),
    CAMERA_CALL(set_fieldOfView),
    CAMERA_CALL(get_nearClipPlane),
    CAMERA_CALL(set_nearClipPlane),
    CAMERA_CALL(get_farClipPlane),
    CAMERA_CALL(set_farClipPlane),
    CAMERA_CALL(get_orthographicSize),
    CAMERA_CALL(set_orthographicSize),
    CAMERA_CALL(get_orthographic),
    CAMERA_CALL(set_orthographic),
    CAMERA_CALL(get_aspect),
    CAMERA_CALL(set_aspect),
    CAMERA_CALL(get_clearFlags),
    CAMERA_CALL(set_clearFlags),
    CAMERA_CALL(set_cullingMask),
    CAMERA_CALL(set_renderingPath),
    CAMERA_CALL(get_depthTextureMode),
    CAMERA_CALL(set_depthTextureMode),
    CAMERA_CALL(INTERNAL_get_backgroundColor),
    CAMERA_CALL(INTERNAL_set_backgroundColor),
    CAMERA_CALL(INTERNAL_get_projectionMatrix),
    CAMERA_CALL(INTERNAL_set_projectionMatrix),
    CAMERA_CALL(INTERNAL_CALL_ResetProjectionMatrix),
    CAMERA_CALL(INTERNAL_get_worldToCameraMatrix),
    CAMERA_CALL(INTERNAL_set_worldToCameraMatrix),
    CAMERA_CALL(INTERNAL_get_cameraToWorldMatrix),
    CAMERA_CALL(get_pixelWidth),
    CAMERA_CALL(get_pixelHeight),
    CAMERA_CALL(INTERNAL_CALL_WorldToScreenPoint),
    CAMERA_CALL(INTERNAL_CALL_WorldToViewportPoint),
    CAMERA_CALL(INTERNAL_CALL_ScreenToWorldPoint),
    CAMERA_CALL(INTERNAL_CALL_ScreenPointToRay),
    CAMERA_CALL(get_main),
    CAMERA_CALL(get_current),
    CAMERA_CALL(Render),
};
#undef CAMERA_CALL

}  // namespace

// One table for the whole Camera class, built from the array above.
InternalCallTable GetCameraBindings() { return MakeInternalCallTable(kCameraCalls); }
