// Internal calls of KorvoEngine.RenderTexture: textures scripts render
// into, made by the script or taken from the temporary pool. A texture
// whose surfaces exist refuses a new size, depth or format (it reports
// and keeps what it has).
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

RenderTexture& Self(MonoObject* self) {
  RenderTexture* texture = ScriptingObjectTo<RenderTexture>(self);
  if (!texture) RaiseNullExceptionObject(self);
  return *texture;
}

void RenderTexture_Internal_CreateRenderTexture(MonoObject* self) {
  RenderTexture* texture = static_cast<RenderTexture*>(Object::CreateInstance(ClassID(RenderTexture)));
  texture->Reset();
  BindScriptingWrapper(self, texture);
  texture->PostLoad(kPostLoadCreated);
}

// Null when the pool does not exist or refuses the description.
MonoObject* RenderTexture_GetTemporary(int width, int height, int depthBits, int format) {
  RenderBufferManager* pool = GetRenderBufferManager();
  if (!pool) return nullptr;
  return ObjectToScriptingObject(pool->GetTempBuffer(width, height, DepthFormatFromBits(depthBits), format, false));
}

void RenderTexture_ReleaseTemporary(MonoObject* texture) {
  if (RenderBufferManager* pool = GetRenderBufferManager())
    pool->ReleaseTempBuffer(ScriptingObjectTo<RenderTexture>(texture));
}

// Null makes the screen the target.
void RenderTexture_set_active(MonoObject* texture) {
  RenderTexture::SetActive(ScriptingObjectTo<RenderTexture>(texture), -1);
}

int RenderTexture_Internal_GetWidth(MonoObject* self) { return Self(self).GetWidth(); }
int RenderTexture_Internal_GetHeight(MonoObject* self) { return Self(self).GetHeight(); }
void RenderTexture_Internal_SetWidth(MonoObject* self, int width) { Self(self).SetWidth(width); }
void RenderTexture_Internal_SetHeight(MonoObject* self, int height) { Self(self).SetHeight(height); }
void RenderTexture_set_depth(MonoObject* self, int depthBits) {
  Self(self).SetDepthFormat(DepthFormatFromBits(depthBits));
}
void RenderTexture_set_format(MonoObject* self, int format) { Self(self).SetColorFormat(format); }
// Any size is accepted on this device: the flag has nothing to choose.
void RenderTexture_set_isPowerOfTwo(MonoObject* self, mono_bool) { Self(self); }

#define RT_CALL(name) {"KorvoEngine.RenderTexture::" #name, SCRIPTING_CALL(RenderTexture_##name)}
const InternalCall kRenderTextureCalls[] = {
    RT_CALL(Internal_CreateRenderTexture),
    RT_CALL(GetTemporary),
    RT_CALL(ReleaseTemporary),
    RT_CALL(Internal_GetWidth),
    RT_CALL(Internal_SetWidth),
    RT_CALL(Internal_GetHeight),
    RT_CALL(Internal_SetHeight),
    RT_CALL(set_depth),
    RT_CALL(set_isPowerOfTwo),
    RT_CALL(set_format),
    RT_CALL(set_active),
};

}  // namespace

InternalCallTable GetRenderTextureBindings() { return MakeInternalCallTable(kRenderTextureCalls); }
