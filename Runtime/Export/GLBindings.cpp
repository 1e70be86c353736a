// Internal calls of KorvoEngine.GL: immediate-mode drawing straight on the
// device, with the device's matrices saved and restored through the
// engine's three matrix stacks.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// Script modes are the GL primitive numbers scripts know; the device has
// its own numbering.
void GL_Begin(int mode) {
  ImmediatePrimitive primitive;
  switch (mode) {
    case 4: primitive = kImmediateTriangles; break;
    case 5: primitive = kImmediateTriangleStrip; break;
    case 7: primitive = kImmediateQuads; break;
    case 1: primitive = kImmediateLines; break;
    default: RaiseKorvoException("Invalid mode for GL.Begin");
  }
  GetGfxDevice().ImmediateBegin(primitive);
}

void GL_End() { GetGfxDevice().ImmediateEnd(); }
void GL_Vertex3(float x, float y, float z) { GetGfxDevice().ImmediateVertex(x, y, z); }
void GL_TexCoord2(float x, float y) { GetGfxDevice().ImmediateTexCoordAll(x, y); }
// The device refuses a unit it does not have.
void GL_MultiTexCoord2(int unit, float x, float y) { GetGfxDevice().ImmediateTexCoord(unit, x, y); }

void GL_PushMatrix() { PushDeviceMatrices(); }
// An unmatched pop is reported by the stacks and loads their outermost
// matrices (the identity when nothing was ever pushed).
void GL_PopMatrix() { PopDeviceMatrices(); }

// Only the view changes: setting the view resets the device's world
// matrix, which is put back.
void GL_LoadIdentity() {
  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f world = device.GetWorldMatrix();
  device.SetViewMatrix(Matrix4x4f::identity);
  device.SetWorldMatrix(world);
}

void GL_LoadOrtho() { LoadFullScreenOrthoMatrix(GetGfxDevice(), -1.0f, 100.0f); }

void GL_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix) { GetGfxDevice().SetProjectionMatrix(*matrix); }

void GL_INTERNAL_CALL_Viewport(const Rectf* rect) { SetViewportRectf(GetGfxDevice(), *rect); }

void GL_INTERNAL_CALL_Clear(mono_bool clearDepth, mono_bool clearColor, const ColorRGBA* color) {
  unsigned flags = 0;
  if (clearColor) flags |= kGfxClearColor;
  if (clearDepth) flags |= kGfxClearDepth | kGfxClearStencil;
  GetGfxDevice().Clear(flags, *color, 1.0f, 0);
}

void GL_ClearWithSkybox(mono_bool clearDepth, MonoObject* cameraObject) {
  Camera* camera = ScriptingObjectTo<Camera>(cameraObject);
  if (!camera) return;
  Material* skybox = camera->GetSkyboxMaterial();
  if (!skybox) return;
  GfxDevice& device = GetGfxDevice();
  device.SetProjectionMatrix(camera->GetProjectionMatrix());
  device.SetViewMatrix(camera->GetWorldToCameraMatrix());
  if (clearDepth) device.Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
  DrawSkybox(skybox, *camera);
}

void GL_SetRevertBackfacing(mono_bool revert) { GetGfxDevice().SetUserBackfaceMode(revert != 0); }

// The device forgets its cached state; the three matrices survive it.
void GL_InvalidateState() {
  PushDeviceMatrices();
  GetGfxDevice().InvalidateState();
  PopDeviceMatrices();
}

#define GL_CALL(name) {"KorvoEngine.GL::" #name, SCRIPTING_CALL(GL_##name)}
const InternalCall kGLCalls[] = {
    GL_CALL(Vertex3),
    GL_CALL(TexCoord2),
    GL_CALL(MultiTexCoord2),
    GL_CALL(Begin),
    GL_CALL(End),
    GL_CALL(LoadOrtho),
    GL_CALL(INTERNAL_CALL_Viewport),
    GL_CALL(INTERNAL_CALL_LoadProjectionMatrix),
    GL_CALL(LoadIdentity),
    GL_CALL(PushMatrix),
    GL_CALL(PopMatrix),
    GL_CALL(SetRevertBackfacing),
    GL_CALL(INTERNAL_CALL_Clear),
    GL_CALL(ClearWithSkybox),
    GL_CALL(InvalidateState),
};

}  // namespace

InternalCallTable GetGLBindings() { return MakeInternalCallTable(kGLCalls); }
