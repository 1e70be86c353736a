#pragma once
// GfxDevice: the one object through which the engine reaches OpenGL ES 1.1.
// A plain class without virtual operations; exactly one instance exists,
// created during player start-up through the application host (which makes
// the window, the surface and the context first) and reached through
// GetGfxDevice(). Main thread only, with the shell's context current,
// except CreateTextureID.
#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TextureStages.h"

class Matrix4x4f;
class ImageReference;

struct DeviceStateGLES;
class VBO;
class DynamicVBO;
class DynamicGLESVBO;
struct RenderSurfaceGLES;

// Set by the render loop while it draws a run of objects: a repeat of the
// last combiners with the last property sheet is then skipped whole.
extern bool TextureCombinerCachingEnabled;

class GfxDevice {
 public:
  // Prints "Creating OpenGLES1.x graphics device", resets the statistics
  // and issues the default GL state; the bound framebuffer becomes the main
  // framebuffer. Needs a current context.
  GfxDevice();
  ~GfxDevice();
  GfxDevice(const GfxDevice&) = delete;
  GfxDevice& operator=(const GfxDevice&) = delete;

  // Frame hooks of the player loop; nothing to do on this device.
  void BeginFrame() {}
  void EndFrame() {}
  // Has the application host present the finished frame.
  void PresentFrame();
  // Whether the device can render; this device is never lost.
  bool IsValidState() const { return true; }
  // glFinish.
  void Finish();
  void FinishRendering() { Finish(); }
  // Forgets the cached state and issues the GL defaults again; call after
  // any GL work outside the device.
  void InvalidateState();

  GfxDeviceStats& GetFrameStats() { return m_Stats; }
  // The current values of the built-in shader parameters.
  BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }

  // State objects: one per distinct description, owned by the device and
  // alive as long as it is; the caller keeps the pointer.
  const GfxBlendState* CreateBlendState(const BlendStateDesc& desc);
  const GfxDepthState* CreateDepthState(const DepthStateDesc& desc);
  const GfxRasterState* CreateRasterState(const RasterStateDesc& desc);
  // Apply a state object; GL is called only for what differs from the
  // cache. Null forgets the current state. A blend factor that OpenGL ES
  // 1.1 cannot express is reported and that state blends not at all.
  void SetBlendState(const GfxBlendState* state, float alphaRef);
  void SetDepthState(const GfxDepthState* state);
  void SetRasterState(const GfxRasterState* state);

  // Viewport and scissor rectangles are always re-sent.
  void SetViewport(int x, int y, int width, int height);
  void GetViewport(int* values) const;
  void SetScissorRect(int x, int y, int width, int height);
  void DisableScissor();
  void GetScissorRect(int* values) const;
  bool IsScissorEnabled() const;
  // Flags: kGfxClearColor, kGfxClearDepth, kGfxClearStencil.
  void Clear(unsigned flags, const ColorRGBA& color, float depth, int stencil);

  // Fixed-function transform: model-view is view x world.
  void SetViewMatrix(const Matrix4x4f& matrix);
  void SetWorldMatrix(const Matrix4x4f& matrix);
  void SetProjectionMatrix(const Matrix4x4f& matrix);
  const Matrix4x4f& GetViewMatrix() const;
  const Matrix4x4f& GetWorldMatrix() const;
  const Matrix4x4f& GetProjectionMatrix() const;
  // Per object: the normalization its scale needs and whether it mirrors.
  void SetNormalizationBackface(int mode, bool backface);
  // Scripts' reversed backfacing.
  void SetUserBackfaceMode(bool enable);
  bool GetUserBackfaceMode() const;

  // Lights: index below 8 (the caller's to keep). GL transforms the
  // position by the current model-view: load the view matrix first.
  void SetLight(int index, const GfxVertexLight& light);
  void DisableLights(int firstIndex);
  void SetLightingAndColorMaterial(bool lighting, bool separateSpecular, int colorMaterial);
  void SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                   const ColorRGBA& emissive, float shininess);
  void SetColor(const ColorRGBA& color);
  void SetAmbient(const ColorRGBA& ambient);
  void SetFog(const GfxFogParams& fog);
  void DisableFog();
  const GfxFogParams& GetFogParams() const { return m_FogParams; }

  // The framebuffer the engine renders into when no render texture is bound
  // (the surface's default or multisample framebuffer).
  void SetMainFramebuffer(unsigned int framebuffer) { m_MainFramebuffer = framebuffer; }
  unsigned int GetMainFramebuffer() const { return m_MainFramebuffer; }

  // The next texture id (first 1); any thread.
  int CreateTextureID();
  // Whether anything was ever uploaded under that GL texture name.
  bool IsTextureValid(unsigned int texture) const;
  // Binds the texture on the unit for drawing (every texture is 2D here,
  // whatever the dimension); a repeat of the bound name only counts as a
  // redundant bind and sends nothing, not even a unit switch.
  void SetTexture(int unit, unsigned int texture, int dimension);
  // Makes unit 0 the active unit with the texture bound there, through the
  // unit cache: for uploads and copies into a texture.
  void BindTextureForEditing(unsigned int texture);
  // Sampling parameters of one texture (filter 0 point, 1 bilinear,
  // 2 trilinear; wrap 0 repeat, 1 clamp); binds it on unit 0. The
  // anisotropy is clamped to what the hardware offers.
  void SetTextureParams(unsigned int texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMap);
  // The unit's texture-coordinate generation (0 none, 1 sphere map, 2
  // object linear, 3 eye linear, 4 and 5 cube modes) and texture matrix
  // (identity when the flag is set); only cached here, loaded by
  // ApplyTextureMatrices. Units 0..7.
  void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const Matrix4x4f& matrix);
  // Mip LOD bias of the active unit, sent only when it changes and the
  // device has the capability.
  void SetTextureBias(int unit, float bias);
  // Loads the texture matrices of the enabled units (with the model-view
  // that eye-linear and sphere-map generation need); right before a draw.
  void ApplyTextureMatrices();
  // Whether some unit generates texture coordinates from positions or normals.
  bool IsPositionTexGenActive() const;
  bool IsNormalTexGenActive() const;
  // glDeleteTextures, and units caching that name forget it.
  void DeleteTexture(unsigned int texture);

  // Validates a pass's stages once: false when there are more stages than
  // texture units, a combiner word OpenGL ES cannot express, or a texture
  // dimension the device lacks.
  bool CanApplyTextureStages(int count, const TextureStageSetup* stages) const;
  // Binds every stage's texture (the resolver fills each stage's values
  // right before its unit is set) and sets its combiners; units past the
  // stages are disabled. combiners and sheet identify the application (a
  // pass's combiners with its property sheet; never dereferenced): a repeat
  // of the last pair while caching is on is skipped whole.
  void SetTextureStages(const void* combiners, const void* sheet, int count, const TextureStageResolver& resolver);
  // Forgets the last combiners and sheet, so the next application is full.
  void ResetTextureCombinerCache();
  // glReadPixels of the bound framebuffer as RGBA bytes, bottom row first;
  // buffer holds width*height*4 bytes. True (this device cannot fail it).
  bool ReadPixels(int x, int y, int width, int height, unsigned char* buffer);
  // Copies a rectangle of the screen to the origin of a texture: the host's
  // multisample resolve into the target framebuffer (holding the texture)
  // first; when that does nothing, glCopyTexSubImage2D from the bound
  // framebuffer into texture level 0.
  void CopyScreenIntoTexture(unsigned int targetFramebuffer, unsigned int texture, int x, int y, int width,
                             int height);

  // Render-texture surfaces (made, bound and destroyed by the OpenGL ES
  // surface layer). Creation makes sure the shared framebuffer exists and
  // adds the storage to the render-texture memory; null when the device
  // cannot make the surface. The caller owns it until DestroyRenderSurface,
  // which subtracts memory and nulls the pointer.
  RenderSurfaceGLES* CreateRenderColorSurface(unsigned int textureID, int width, int height, int format,
                                              bool powerOfTwo, bool cube, bool mipMaps, int* memory);
  RenderSurfaceGLES* CreateRenderDepthSurface(unsigned int textureID, int width, int height, int depthFormat,
                                              bool powerOfTwo, int* memory);
  void DestroyRenderSurface(RenderSurfaceGLES*& surface, int memory);
  // Binds the surfaces (null for the screen); false when nothing changed.
  bool SetRenderTargets(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face);
  RenderSurfaceGLES* GetActiveRenderColorSurface() const;
  RenderSurfaceGLES* GetActiveRenderDepthSurface() const;
  void AfterRenderTargetChange() {}
  // The current colour target's format when render textures support it, else 0.
  int GetDefaultRTFormat() const;
  // Copies a rectangle of the current target to the colour surface's origin.
  void GrabIntoRenderTexture(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int x, int y, int width,
                             int height);
  // The one framebuffer object render textures are attached to (made on first use).
  unsigned int EnsureSharedFramebuffer();

  // Texture upload (TexturesGLES.cpp). data holds mipCount levels one
  // after another in format; dimension must be 2. Top levels are skipped up
  // to skipLimit and where they exceed the maximum texture size; a format
  // that can be neither uploaded nor converted is reported and not uploaded.
  void UploadTexture2D(unsigned int texture, int dimension, const uint8_t* data, int width, int height, int format,
                       int mipCount, bool replace, int skipLimit);
  // Replaces a rectangle of one level with tightly packed uncompressed data.
  void UploadTextureSubData2D(unsigned int texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                              int height, int format);
  // Reads a rectangle of the bound framebuffer into the image at the
  // destination, clipped to the image; false when nothing could be read.
  bool ReadbackIntoTexture(const ImageReference& image, int x, int y, int width, int height, int destinationX,
                           int destinationY);
  // Cube and volume textures: this device has neither; both only report.
  void UploadTextureCube(unsigned int texture, const uint8_t* data, int faceDataSize, int size, int format,
                         int mipCount);
  void UploadTexture3D(unsigned int texture, const uint8_t* data, int width, int height, int depth, int format,
                       int mipCount);
  // Immediate mode: vertices collected with the current colour, normal and
  // texture coordinates (which persist from vertex to vertex and across
  // primitives) and drawn with client arrays at ImmediateEnd. Long batches
  // are drawn early; a strip drawn in pieces keeps all its triangles.
  void ImmediateBegin(ImmediatePrimitive primitive);
  void ImmediateVertex(float x, float y, float z);
  void ImmediateTexCoordAll(float s, float t);
  // Texture units that immediate-mode vertices carry coordinates for.
  static constexpr int kImmediateTexCoordUnits = 8;
  // A unit above 7 reports "Invalid unit for texcoord" and changes nothing.
  void ImmediateTexCoord(int unit, float s, float t);
  // Components clamped to 0..1.
  void ImmediateColor(float r, float g, float b, float a);
  void ImmediateEnd();

  // 7: OpenGL ES 1.x.
  int GetRenderer() const { return m_Renderer; }
  bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
  // Render targets are never upside down on this device.
  bool GetInvertProjectionMatrix() const { return false; }

  // Vertex buffers. CreateVBO: a new static buffer the caller owns (delete
  // with DeleteVBO, which takes null). The dynamic buffer is the device's,
  // made on first use and again after InvalidateState.
  VBO* CreateVBO();
  void DeleteVBO(VBO* vbo);
  DynamicVBO& GetDynamicVBO();
  // Units generating texture coordinates from positions and normals (bits).
  unsigned GetTexGenFromPositionMask() const;
  unsigned GetTexGenFromNormalMask() const;

 private:
  void ApplyFrontFace();
  // Whether the bound target has a colour buffer (not a depth-only render texture).
  bool ActiveTargetHasColorBuffer() const;

  std::unique_ptr<DeviceStateGLES> m_State;
  std::unique_ptr<DynamicGLESVBO> m_DynamicVBO;
  BuiltinShaderParamValues m_BuiltinParamValues;
  GfxFogParams m_FogParams;
  GfxDeviceStats m_Stats;
  int m_Renderer = 7;
  bool m_UsesHalfTexelOffset = false;
  unsigned int m_MainFramebuffer = 0;
  unsigned int m_SharedFramebuffer = 0;
};

// The one global device; GetGfxDevice must not be called without one.
GfxDevice& GetGfxDevice();
bool IsGfxDevice();
// Asks the installed host's CreateMainWindowAndDevice and keeps the result
// as the global device; false when the host made none.
bool InitializeGfxDevice();
// Destroys the global device (none afterwards).
void DestroyGfxDevice();
// Fills the capabilities and constructs the OpenGL ES device; the caller
// owns it. The shell's context must be current.
GfxDevice* CreateGfxDeviceGLES();
// Whether the name occurs as a whole word in GL_EXTENSIONS (fetched once and
// kept). An empty name, a name with a blank, or no extension string: false.
bool QueryGLExtension(const char* name);
// Tests: replaces the kept extension string (null goes back to what GL
// answers on the next query). The text is copied.
void SetGLExtensionStringForTests(const char* extensions);
void ResetGLExtensionStringForTests();
