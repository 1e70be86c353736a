// Internal calls of KorvoEngine.SystemInfo: what the graphics device's
// capability record says about render textures and image effects.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

namespace {

// Render textures can be used when the device renders to textures
// (framebuffer objects).
bool RenderTexturesEnabled() { return GetGraphicsCaps().hasRenderToTexture; }

mono_bool SystemInfo_get_supportsRenderTextures() { return RenderTexturesEnabled(); }

// A format outside the capability record's table is not supported.
mono_bool SystemInfo_SupportsRenderTextureFormat(int format) {
  if (!RenderTexturesEnabled() || format < 0 || format >= kRenderTextureFormatCount) return false;
  return GetGraphicsCaps().supportsRenderTextureFormat[format];
}

mono_bool SystemInfo_get_supportsImageEffects() {
  return RenderTexturesEnabled() && GetGraphicsCaps().npotSupport > 0;
}

const InternalCall kSystemInfoCalls[] = {
    {"KorvoEngine.SystemInfo::get_supportsRenderTextures",
     SCRIPTING_CALL(SystemInfo_get_supportsRenderTextures)},
    {"KorvoEngine.SystemInfo::SupportsRenderTextureFormat",
     SCRIPTING_CALL(SystemInfo_SupportsRenderTextureFormat)},
    {"KorvoEngine.SystemInfo::get_supportsImageEffects",
     SCRIPTING_CALL(SystemInfo_get_supportsImageEffects)},
};

}  // namespace

InternalCallTable GetSystemInfoBindings() { return MakeInternalCallTable(kSystemInfoCalls); }
