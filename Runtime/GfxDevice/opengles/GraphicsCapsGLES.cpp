// Capability discovery on the current OpenGL ES 1.1 context.
#include <cstdint>
#include <cstring>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// glGetString returns null without a current context or for an unknown name; the fallback keeps
// the caps strings non-null.
const char* StringOr(GLenum name, const char* fallback) {
  const char* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : fallback;
}

// On a GL error glGetIntegerv leaves its output untouched, so a failed query returns `before`.
int QueryInt(GLenum name, int before) {
  GLint value = before;
  glGetIntegerv(name, &value);
  return value;
}

// Render-texture formats 4 to 6: whether an 8x8 texture of the format,
// with a 16-bit depth renderbuffer, makes a complete framebuffer.
void ProbeRenderTextureFormats(GraphicsCaps& caps) {
  // Every binding and the texture enable changed below is saved here and put back at the end, so
  // the probe leaves the caller's GL state as it found it.
  GLint previousFramebuffer = 0, previousRenderbuffer = 0, previousTexture = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previousFramebuffer);
  glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &previousRenderbuffer);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  const GLboolean textureWasEnabled = glIsEnabled(GL_TEXTURE_2D);
  GLuint framebuffer = 0, depth = 0, texture = 0;
  glGenFramebuffersOES(1, &framebuffer);
  glGenRenderbuffersOES(1, &depth);
  glGenTextures(1, &texture);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, depth);
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
  struct Probe {
    GLenum format, type;
    int renderTextureFormat;
  };
  const Probe probes[] = {{GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4},
                          {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 5},
                          {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 6}};
  // One texture name is reused, and its storage is re-specified for each probe with the format's
  // own pixel type.
  for (const Probe& probe : probes) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // ES 1.1 needs the internal format to equal the format, hence the cast of the same value.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(probe.format), 8, 8, 0, probe.format, probe.type, nullptr);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);
    // Only indices 4 to 6 are written; every other render-texture flag keeps what the caller set.
    caps.supportsRenderTextureFormat[probe.renderTextureFormat] =
        glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Detached before the deletes so that no attachment still refers to the objects being freed.
  glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
  // The previous objects are rebound before the deletes, so deleting the probe's own objects does
  // not reset a binding the caller uses.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previousFramebuffer));
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, static_cast<GLuint>(previousRenderbuffer));
  glDeleteFramebuffersOES(1, &framebuffer);
  glDeleteRenderbuffersOES(1, &depth);
  glDeleteTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  if (!textureWasEnabled) glDisable(GL_TEXTURE_2D);
}

// A compressed format counts as supported only when GL takes one level of
// it: a driver may list an extension whose uploads it then refuses.
void ProbeCompressedTextureFormats(GraphicsCaps& caps) {
  // Drains pending errors so that the check after each upload reports only that upload.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only whether GL accepts the call matters, not what the texels hold.
  const uint8_t zeros[64] = {};
  for (int format = 0; format < kTextureFormatCount; ++format) {
    // The probe can only clear flags set by the extension checks, never set one.
    if (!caps.supportsTextureFormat[format] || !IsCompressedTextureFormat(format)) continue;
    const GLTextureFormatEntry& row = GetGLTextureFormatEntry(format);
    // A format without a GL internal format is left as it is.
    if (row.internalFormat <= 0) continue;
    // The smallest level the format stores (PVRTC: 8 x 8 or 16 x 8).
    const int width = IsPVRTCTextureFormat(format) ? 16 : 4, height = IsPVRTCTextureFormat(format) ? 8 : 4;
    const int bytes = static_cast<int>(CalculateImageSize(width, height, format));
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(row.internalFormat), width, height, 0, bytes, zeros);
    if (glGetError() != GL_NO_ERROR) caps.supportsTextureFormat[format] = false;
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  glDeleteTextures(1, &texture);
}

}  // namespace

// Fills the shared caps from the current context: strings, fixed values and extension flags first,
// then the two probes, which create GL objects and narrow the flags set above. The render-texture
// array is reset before the probe fills formats 4 to 6.
void InitGraphicsCapsGLES() {
  GraphicsCaps& caps = GetGraphicsCaps();
  caps.rendererString = StringOr(GL_RENDERER, "OpenGLES");
  caps.vendorString = StringOr(GL_VENDOR, "POWERVR");
  caps.versionString = StringOr(GL_VERSION, "MBXlite");
  caps.driverVersionString = caps.versionString;
  // Fetched only for the log; the flags below go through QueryGLExtension.
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));

  ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
  ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
  ConsolePrintf("Version:  %s\n", caps.versionString.c_str());
  if (extensions)
    ConsolePrintf("%s\n", extensions);
  else
    ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");

  caps.shaderCaps = 6;
  caps.maxLights = 8;
  caps.hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
  // 1 when the extension is absent or the query fails.
  caps.maxAnisoLevel = caps.hasAnisoFilter ? QueryInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
  caps.maxTexUnitsGPU = 0;
  int units = QueryInt(GL_MAX_TEXTURE_UNITS, 2);
  // Clamped to 1..8, e.g. 12 units gives 8 and 0 gives 1.
  caps.maxTexUnits = units < 1 ? 1 : (units > 8 ? 8 : units);
  // 1024 only if the query fails.
  caps.maxTextureSize = QueryInt(GL_MAX_TEXTURE_SIZE, 1024);
  caps.maxRenderTextureSize = QueryInt(GL_MAX_RENDERBUFFER_SIZE_OES, 1024);
  caps.hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
  caps.hasBlendFactorsEverywhere = true;
  caps.hasSeparateAlphaBlend = false;
  caps.hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");

  // Uncompressed formats with a GL row of their own; the compressed ones by
  // extension. The float format has neither a GL row nor a conversion, so
  // it is not reported as supported.
  for (bool& supported : caps.supportsTextureFormat) supported = false;
  for (int format : {1, 2, 3, 4, 7}) caps.supportsTextureFormat[format] = true;
  const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc");
  // Format 10 accepts either extension, while 11 and 12 need the full S3TC one.
  caps.supportsTextureFormat[10] = s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1");
  caps.supportsTextureFormat[11] = s3tc;
  caps.supportsTextureFormat[12] = s3tc;
  const bool pvrtc = QueryGLExtension("GL_IMG_texture_compression_pvrtc");
  for (int format = 30; format <= 33; ++format) caps.supportsTextureFormat[format] = pvrtc;
  caps.supportsTextureFormat[34] = QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
  // Either ATC extension name turns on both formats 35 and 36.
  const bool atc = QueryGLExtension("GL_AMD_compressed_ATC_texture") ||
                   QueryGLExtension("GL_ATI_texture_compression_atitc");
  caps.supportsTextureFormat[35] = atc;
  caps.supportsTextureFormat[36] = atc;

  for (bool& supported : caps.supportsRenderTextureFormat) supported = false;
  // Format 0 is always reported; 4 to 6 come from the probe; every other stays false.
  caps.supportsRenderTextureFormat[0] = true;
  caps.hasCubeMaps = false;
  caps.has3DTextures = false;
  // 0 none, 1 limited, 2 full. The full check runs second, so a driver listing both
  // GL_IMG_texture_npot and GL_OES_texture_npot ends at 2.
  caps.npotSupport = 0;
  if (QueryGLExtension("GL_APPLE_texture_2D_limited_npot") || QueryGLExtension("GL_IMG_texture_npot"))
    caps.npotSupport = 1;
  if (QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two"))
    caps.npotSupport = 2;
  caps.hasRenderToTexture = true;
  caps.needsBGRAVertexColors = false;
  caps.hasVertexArrayObjects = QueryGLExtension("GL_OES_vertex_array_object");
  caps.hasDepth24 = QueryGLExtension("GL_OES_depth24");

  ProbeRenderTextureFormats(caps);
  ProbeCompressedTextureFormats(caps);
  // A case-sensitive search of the renderer string, so the "OpenGLES" fallback gives false.
  caps.isPowerVR = caps.rendererString.find("PowerVR") != std::string::npos;
}
