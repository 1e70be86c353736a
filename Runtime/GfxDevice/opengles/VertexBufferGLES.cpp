/*
 * Keeps mesh vertices interleaved in client memory, uploads them to a GL buffer object unless the
 * usage is client memory, and draws them through fixed-function client arrays.
 * SetupClientArraysGLES points those arrays at channel pointers or buffer offsets, and
 * gEnabledArrays records which arrays are on so later draws only toggle what changed. GLESVBO
 * caches vertex array objects per source mask and discards them whenever its layout or buffer is
 * rebuilt. DynamicGLESVBO lends growable scratch blocks through GetChunk and ReleaseChunk, then
 * draws the last released chunk with DrawChunk. It draws quads through one shared index pattern.
 */
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Arrays enabled on the default vertex array (target bits).
uint32_t gEnabledArrays = 0;

struct ChannelFormat {
  GLint components;
  GLenum type;
};
// Indexed by vertex channel, so that channel indices can be used directly as sources.
constexpr ChannelFormat kChannelFormats[kVertexChannelCount] = {
    {3, GL_FLOAT}, {3, GL_FLOAT}, {4, GL_UNSIGNED_BYTE}, {2, GL_FLOAT}, {2, GL_FLOAT}, {4, GL_FLOAT}};

int64_t Ticks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Clamps the unit count to 2..8: 1 unit gives 2, 4 gives 4 and 16 gives 8.
int TextureArrayUnits() {
  const int units = GetGraphicsCaps().maxTexUnits;
  return units > 2 ? std::min(units, 8) : 2;
}

bool AnyUnitGeneratesCoordinates() {
  const GfxDevice& device = GetGfxDevice();
  return (device.GetTexGenFromPositionMask() | device.GetTexGenFromNormalMask()) != 0;
}

// Channel pointers at their running offsets from base, for the channels in
// mask. A null base (data in a bound buffer) gives GL's offset-as-pointer
// form, made from the integer: stepping a null pointer is undefined.
void LayOutChannels(uint32_t mask, uint8_t* base, void** pointers) {
  // Each present channel starts where the previous present channel ended, so absent channels take
  // no space in the interleaved vertex.
  size_t offset = 0;
  for (int c = 0; c < kVertexChannelCount; ++c) {
    if (mask & (1u << c)) {
      pointers[c] = base ? static_cast<void*>(base + offset) : reinterpret_cast<void*>(offset);
      offset += static_cast<size_t>(GetVertexChannelSize(c));
    } else {
      pointers[c] = nullptr;
    }
  }
}

// Issues the enable only when the bit is not already in enabled. It leaves the mask alone; the
// caller stores the final mask.
void EnableArray(uint32_t bit, GLenum array, uint32_t enabled) {
  if (!(enabled & bit)) GetGLFunctions().EnableClientState(array);
}

// -1 not probed yet, else whether vertex array objects can be made.
int gVertexArraysWork = -1;

// Some drivers list the vertex-array extension for OpenGL ES 1.1 but refuse
// its calls there (Mesa answers GL_INVALID_OPERATION and no name): the
// extension counts only when a vertex array can really be made.
bool VertexArraysWork() {
  if (!GetGraphicsCaps().hasVertexArrayObjects) return false;
  // Probes once and caches the result until ResetVertexArraySupportGLES. Every pending GL error is
  // drained so that the probe's failure does not reach later glGetError checks.
  if (gVertexArraysWork < 0) {
    const GLFunctions& gl = GetGLFunctions();
    GLuint name = 0;
    gl.GenVertexArraysOES(1, &name);
    if (name) gl.DeleteVertexArraysOES(1, &name);
    while (glGetError() != GL_NO_ERROR) {
    }
    gVertexArraysWork = name != 0;
  }
  return gVertexArraysWork == 1;
}

}  // namespace

void ResetVertexArraySupportGLES() { gVertexArraysWork = -1; }

uint32_t GetEnabledClientArraysGLES() { return gEnabledArrays; }
void ResetEnabledClientArraysGLES() { gEnabledArrays = 0; }

void DisableAllClientArrays() {
  const GLFunctions& gl = GetGLFunctions();
  // Binds object 0 first so that the disables below reach the default vertex array that
  // gEnabledArrays describes.
  if (VertexArraysWork()) gl.BindVertexArrayOES(0);
  gl.DisableClientState(GL_VERTEX_ARRAY);
  gl.DisableClientState(GL_COLOR_ARRAY);
  gl.DisableClientState(GL_NORMAL_ARRAY);
  const int units = TextureArrayUnits();
  for (int unit = 0; unit < units; ++unit) {
    // Texture-coordinate arrays are per unit, so each unit must be made the client-active one
    // before its array is disabled.
    gl.ClientActiveTexture(GL_TEXTURE0 + unit);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  gEnabledArrays = 0;
}

void SetupClientArraysGLES(const VertexChannelBindings& channels, void* const* channelPointers, int stride,
                           uint32_t missingChannels) {
  const GLFunctions& gl = GetGLFunctions();
  const int units = TextureArrayUnits();
  // A target whose source the data lacks stays off: pointing it anywhere
  // would read another channel's bytes.
  uint32_t wanted = 0;
  // kClientArray* and ClientArrayTexCoordBit are target bits, so wanted can be compared with the
  // enabled mask bit for bit.
  for (int target = kShaderChannelVertex; target < kShaderChannelTexCoord0 + units; ++target) {
    if (target == kShaderChannelTexCoordAll || !(channels.targetMask & (1u << target))) continue;
    const int source = channels.source[target];
    // Checking the source range here keeps the later pointerOf and formatOf lookups inside
    // channelPointers and kChannelFormats.
    if (source < 0 || source >= kVertexChannelCount || (missingChannels & (1u << source))) continue;
    wanted |= 1u << target;
  }
  const uint32_t enabled = gEnabledArrays;
  auto pointerOf = [&](int target) { return channelPointers[channels.source[target]]; };
  auto formatOf = [&](int target) { return kChannelFormats[channels.source[target]]; };

  if (wanted & kClientArrayVertex) {
    EnableArray(kClientArrayVertex, GL_VERTEX_ARRAY, enabled);
    gl.VertexPointer(formatOf(kShaderChannelVertex).components, formatOf(kShaderChannelVertex).type, stride,
                     pointerOf(kShaderChannelVertex));
  } else if (enabled & kClientArrayVertex) {
    gl.DisableClientState(GL_VERTEX_ARRAY);
  }
  if (wanted & kClientArrayColor) {
    EnableArray(kClientArrayColor, GL_COLOR_ARRAY, enabled);
    gl.ColorPointer(formatOf(kShaderChannelColor).components, formatOf(kShaderChannelColor).type, stride,
                    pointerOf(kShaderChannelColor));
  } else if (enabled & kClientArrayColor) {
    gl.DisableClientState(GL_COLOR_ARRAY);
  }
  if (wanted & kClientArrayNormal) {
    EnableArray(kClientArrayNormal, GL_NORMAL_ARRAY, enabled);
    // The normal array takes no component count, so only the type comes from the channel's format.
    gl.NormalPointer(formatOf(kShaderChannelNormal).type, stride, pointerOf(kShaderChannelNormal));
  } else if (enabled & kClientArrayNormal) {
    gl.DisableClientState(GL_NORMAL_ARRAY);
  }
  for (int unit = 0; unit < units; ++unit) {
    const int target = kShaderChannelTexCoord0 + unit;
    const uint32_t bit = ClientArrayTexCoordBit(unit);
    if (wanted & bit) {
      gl.ClientActiveTexture(GL_TEXTURE0 + unit);
      if (!(enabled & bit)) gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
      gl.TexCoordPointer(formatOf(target).components, formatOf(target).type, stride, pointerOf(target));
    } else if (enabled & bit) {
      gl.ClientActiveTexture(GL_TEXTURE0 + unit);
      gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  // The generated-coordinate pass below may add more bits on top of this mask.
  gEnabledArrays = wanted;

  // Units generating coordinates from positions or normals read them as
  // their texture-coordinate array.
  const GfxDevice& device = GetGfxDevice();
  const struct {
    unsigned units;
    int channel;
  } generated[2] = {{device.GetTexGenFromPositionMask(), kVertexChannelPosition},
                    {device.GetTexGenFromNormalMask(), kVertexChannelNormal}};
  for (const auto& kind : generated) {
    // Skipped when no unit generates coordinates or when the position or normal source is absent.
    // Those units override any texture-coordinate pointer set above with 3 floats from that
    // channel.
    if (!kind.units || !(channels.sourceMask & (1u << kind.channel)) || (missingChannels & (1u << kind.channel)))
      continue;
    for (int unit = 0; unit < units; ++unit) {
      if (!(kind.units & (1u << unit))) continue;
      const uint32_t bit = ClientArrayTexCoordBit(unit);
      gl.ClientActiveTexture(GL_TEXTURE0 + unit);
      if (!(gEnabledArrays & bit)) gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
      gl.TexCoordPointer(3, GL_FLOAT, stride, channelPointers[kind.channel]);
      gEnabledArrays |= bit;
    }
  }
}

// ---- GLESVBO

GLESVBO::~GLESVBO() { UnloadSourceVertices(); }

void GLESVBO::ClearVertexArrayCache() {
  if (m_VertexArrayCache.empty()) return;
  const GLFunctions& gl = GetGLFunctions();
  gl.BindVertexArrayOES(0);
  // Runs after binding object 0 so that none of the deleted objects is still bound.
  for (const auto& entry : m_VertexArrayCache) gl.DeleteVertexArraysOES(1, &entry.second);
  m_VertexArrayCache.clear();
}

void GLESVBO::UnloadSourceVertices() {
  if (m_Buffer) {
    GetGLFunctions().DeleteBuffers(1, &m_Buffer);
    m_Buffer = 0;
  }
  std::free(m_ClientCopy);
  m_ClientCopy = nullptr;
  m_Size = 0;
  ClearVertexArrayCache();
}

void GLESVBO::UpdateVertexData(const VertexBufferData& source) {
  VertexBufferData data = source;
  // Clears the channel on a copy, so the caller's data stays untouched and its bytes are left out
  // of the size and the interleaving.
  data.channel[kVertexChannelTangent] = nullptr;  // tangents are never uploaded
  const size_t size = ::GetVertexDataSize(data);
  // Reallocates only when the size changes or there is no copy yet. An equal size overwrites the
  // existing block in place.
  if (size != m_Size || !m_ClientCopy) {
    std::free(m_ClientCopy);
    m_ClientCopy = size ? static_cast<uint8_t*>(std::malloc(size)) : nullptr;
    m_Size = m_ClientCopy ? size : 0;
    if (size && !m_ClientCopy) {
      // Nothing of the data is kept: the buffer draws nothing until the next update.
      ErrorString("Could not allocate the vertex buffer's memory");
      // Keeps only the index fields, so vertexCount is 0 and DrawIndexed returns early.
      data = VertexBufferData();
      data.indices = m_Data.indices;
      data.indexSize = m_Data.indexSize;
      data.indexCount = m_Data.indexCount;
    }
  }
  const uint32_t mask = data.ChannelMask();
  m_Stride = m_ClientCopy ? CopyVertexDataInterleaved(data, m_ClientCopy) : 0;
  m_ChannelMask = mask;
  m_Data.vertexCount = data.vertexCount;
  for (int c = 0; c < kVertexChannelCount; ++c) m_Data.channelFormat[c] = data.channelFormat[c];
  // For buffer usage the base is null, so m_Data.channel holds byte offsets into the buffer object
  // rather than addresses.
  uint8_t* base = m_Usage == kVBOUsageClientMemory ? m_ClientCopy : nullptr;
  LayOutChannels(mask, base, m_Data.channel);

  const GLFunctions& gl = GetGLFunctions();
  if (m_Usage != kVBOUsageClientMemory && m_ClientCopy) {
    if (!m_Buffer) gl.GenBuffers(1, &m_Buffer);
    if (m_Buffer) {
      gl.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
      gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Size), m_ClientCopy, GL_STATIC_DRAW);
      gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    }
  }
  // Cached vertex array objects hold the old offsets and stride, so they must not survive a new
  // layout.
  ClearVertexArrayCache();
}

void GLESVBO::UpdateIndexData(const VertexBufferData& data) {
  // Only the pointer is stored. DrawVBO reads the indices through it at draw time, so the caller's
  // memory must outlive the draws.
  m_Data.indices = data.indices;
  m_Data.indexSize = data.indexSize;
  m_Data.indexCount = data.indexCount;
}

void GLESVBO::DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount, bool isStrip,
                      uint32_t triangleCount, uint32_t /*firstVertex*/, uint32_t vertexCount,
                      uint32_t availableChannels) {
  if (!m_Data.indices || indexCount == 0) return;
  const uint8_t* indices = static_cast<const uint8_t*>(m_Data.indices) + firstIndexByte;
  // A channel counts as missing unless it is both held and available. With held 0b011 and
  // available 0b001, bit 1 and every unheld channel are missing.
  DrawIndexed(channels, indices, indexCount, isStrip, triangleCount, vertexCount,
              ~(m_ChannelMask & availableChannels) & kVertexMaskAll);
}

void GLESVBO::DrawCustomIndexed(const VertexChannelBindings& channels, const void* indices, uint32_t indexCount,
                                bool isStrip, uint32_t triangleCount, uint32_t vertexCount) {
  if (!indices || indexCount == 0) return;
  DrawIndexed(channels, indices, indexCount, isStrip, triangleCount, vertexCount, ~m_ChannelMask & kVertexMaskAll);
}

void GLESVBO::DrawIndexed(const VertexChannelBindings& channels, const void* indices, uint32_t indexCount, bool isStrip,
                          uint32_t triangleCount, uint32_t vertexCount, uint32_t missingChannels) {
  if (m_Data.vertexCount <= 0) return;
  const GLFunctions& gl = GetGLFunctions();
  const bool hasVertexArrays = VertexArraysWork();
  const uint32_t enabledBefore = gEnabledArrays;
  bool boundVertexArray = false;
  bool setUp = false;
  // The cache key is only the source mask, so vertex array objects are used only when the bindings
  // are the identity mapping, a buffer exists and no unit generates coordinates. Generated
  // coordinates depend on device state that the key does not include.
  if (hasVertexArrays && m_Buffer && !AnyUnitGeneratesCoordinates() && channels.isIdentity) {
    auto found = m_VertexArrayCache.find(channels.sourceMask);
    if (found != m_VertexArrayCache.end()) {
      gl.BindVertexArrayOES(found->second);
      setUp = true;
    } else {
      gl.BindVertexArrayOES(0);
      GLuint name = 0;
      gl.GenVertexArraysOES(1, &name);
      m_VertexArrayCache[channels.sourceMask] = name;
      // A fresh vertex array object starts with every array disabled, so the mask is cleared for
      // the setup recorded into it.
      gEnabledArrays = 0;
      gl.BindVertexArrayOES(name);
    }
    boundVertexArray = true;
  } else if (hasVertexArrays) {
    gl.BindVertexArrayOES(0);
  }
  if (!setUp) {
    // Binding 0 for client-memory usage makes the channel pointers read as addresses; binding the
    // buffer makes them read as offsets.
    gl.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    SetupClientArraysGLES(channels, m_Data.channel, m_Stride, missingChannels);
  }
  GfxDevice& device = GetGfxDevice();
  // Texture matrices may depend on the model-view, final only now.
  device.ApplyTextureMatrices();
  const int64_t start = Ticks();
  gl.DrawElements(isStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, static_cast<GLsizei>(indexCount),
                  m_Data.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
  const int64_t ticks = Ticks() - start;
  // Strips give indexCount - 2 triangles and lists give indexCount / 3: 6 indices make 4 in a
  // strip and 2 in a list.
  const int batched = isStrip ? static_cast<int>(indexCount) - 2 : static_cast<int>(indexCount / 3);
  device.GetFrameStats().AddDrawCall(static_cast<int>(triangleCount), static_cast<int>(vertexCount), ticks,
                                     batched);
  if (boundVertexArray) {
    gl.BindVertexArrayOES(0);
    // The default vertex array's state was not touched while the object was bound, so the earlier
    // mask is true again.
    gEnabledArrays = enabledBefore;
  }
}

void GLESVBO::StreamsFromClientCopy(VertexStreams& out) const {
  // Yields client addresses even for buffer usage, so callers read and write the client copy,
  // never the GL buffer.
  LayOutChannels(m_ChannelMask, m_ClientCopy, out.channel);
}

bool GLESVBO::MapVertexStreams(VertexStreams& out, uint32_t /*channelMask*/) {
  GetGLFunctions().BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
  StreamsFromClientCopy(out);
  m_IsMapped = true;
  return true;
}

int GLESVBO::MapVertexStreamsForRead(VertexStreams& out) {
  m_IsMapped = true;
  m_MappedForRead = true;
  StreamsFromClientCopy(out);
  return m_Stride;
}

// A read mapping changed nothing, so it returns without uploading. A write mapping reuploads the
// whole client copy to the buffer.
void GLESVBO::UnmapVertexStreams() {
  m_IsMapped = false;
  if (m_MappedForRead) {
    m_MappedForRead = false;
    return;
  }
  const GLFunctions& gl = GetGLFunctions();
  if (m_Buffer) {
    gl.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Size), m_ClientCopy, GL_STATIC_DRAW);
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

// True for buffer usage with no buffer name, as after UnloadSourceVertices or a failed GenBuffers.
bool GLESVBO::IsVertexBufferLost() const { return m_Buffer == 0 && m_Usage != kVBOUsageClientMemory; }

bool GLESVBO::GetVertexStreams(VertexBufferData& out) {
  out = m_Data;
  return true;
}

void GLESVBO::RecreateVertexBuffer() {
  // Rebuilds the buffer from the client copy. The layout in m_Data already holds offsets, so only
  // the data needs reuploading.
  if (m_Usage != kVBOUsageClientMemory) {
    const GLFunctions& gl = GetGLFunctions();
    if (!m_Buffer) gl.GenBuffers(1, &m_Buffer);
    if (m_Buffer) {
      gl.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
      gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Size), m_ClientCopy, GL_STATIC_DRAW);
      gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    }
  }
  ClearVertexArrayCache();
}

// ---- DynamicGLESVBO

void QuadIndexPattern(uint16_t* indices, int quadCount) {
  for (int quad = 0; quad < quadCount; ++quad) {
    // Quad k uses vertices 4k..4k+3 and fills 6 indices at 6k. Quad 1 gives 5, 6, 4, 6, 7, 4. The
    // last quad, 16379, reaches 65519, which still fits in 16 bits.
    const uint16_t v = static_cast<uint16_t>(quad * 4);
    uint16_t* out = indices + quad * 6;
    out[0] = v + 1;
    out[1] = v + 2;
    out[2] = v;
    out[3] = v + 2;
    out[4] = v + 3;
    out[5] = v;
  }
}

DynamicGLESVBO::DynamicGLESVBO() {
  // Starting capacities; GetChunk grows either block to fit a request.
  m_Vertices = static_cast<uint8_t*>(std::malloc(32768));
  m_VertexCapacity = m_Vertices ? 32768 : 0;
  m_Indices = static_cast<uint16_t*>(std::malloc(8096));
  m_IndexCapacity = m_Indices ? 8096 : 0;
}

DynamicGLESVBO::~DynamicGLESVBO() {
  std::free(m_QuadIndices);
  std::free(m_Vertices);
  std::free(m_Indices);
}

bool DynamicGLESVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                              DynamicPrimitiveType type, void** outVertices, void** outIndices) {
  // The quad index buffer covers 16380 quads: a larger quad chunk could
  // only be drawn by reading past it.
  if (type == kPrimitiveQuads && maxVertices > kMaxQuadVertices) {
    // The limit is 65520 / 4 = 16380 quads, the size of the shared pattern.
    ErrorString("A quad chunk may not hold more than 65520 vertices");
    return false;
  }
  m_LendsChunk = true;
  m_Type = type;
  m_LastChunkChannels = channelMask;
  m_LastChunkStride = GetVertexStrideForMask(channelMask);

  // A request for 0 vertices reserves room for 8. A byte count that is not a multiple of 8 gets 4
  // more: 3 vertices of stride 12 give 36, reserved as 40.
  size_t bytes = static_cast<size_t>(maxVertices ? maxVertices : 8) * static_cast<size_t>(m_LastChunkStride);
  if (bytes % 8) bytes += 4;
  if (m_VertexCapacity < bytes) {
    // When realloc fails, the old block and capacity stay unchanged and the call returns false.
    void* grown = std::realloc(m_Vertices, bytes);
    if (!grown) return false;
    m_Vertices = static_cast<uint8_t*>(grown);
    m_VertexCapacity = bytes;
  }
  *outVertices = m_Vertices;
  if (outIndices) *outIndices = nullptr;
  // The deprecated strip draws arrays and quads use the shared pattern, so neither type lends an
  // index block; outIndices stays null.
  if (maxIndices == 0 || type == kPrimitiveTriangleStripDeprecated || type == kPrimitiveQuads) return true;
  bytes = static_cast<size_t>(maxIndices) * 2;
  if (m_IndexCapacity < bytes) {
    void* grown = std::realloc(m_Indices, bytes);
    if (!grown) return false;
    m_Indices = static_cast<uint16_t*>(grown);
    m_IndexCapacity = bytes;
  }
  if (outIndices) *outIndices = m_Indices;
  return true;
}

void DynamicGLESVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) {
  m_LendsChunk = false;
  m_LastChunkVertices = actualVertices;
  m_LastChunkIndices = actualIndices;
  const bool indexed = m_Type == kPrimitiveTriangles || m_Type == kPrimitiveIndexedTriangleStrip;
  // An empty chunk clears the channel mask, which makes DrawChunk return without drawing.
  if (actualVertices == 0 || (indexed && actualIndices == 0)) {
    m_LastChunkChannels = 0;
    return;
  }
  LayOutChannels(m_LastChunkChannels, m_Vertices, m_ChannelPointers);
}

void DynamicGLESVBO::DrawChunk(const VertexChannelBindings& channels, int triangles) {
  if (m_LastChunkChannels == 0) return;
  const GLFunctions& gl = GetGLFunctions();
  // Unbinding the array buffer makes the chunk's channel pointers, which are client addresses,
  // read as addresses.
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  SetupClientArraysGLES(channels, m_ChannelPointers, m_LastChunkStride,
                        channels.sourceMask & ~m_LastChunkChannels);
  GetGfxDevice().ApplyTextureMatrices();
  const int64_t start = Ticks();
  switch (m_Type) {
    case kPrimitiveTriangles:
      gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_LastChunkIndices), GL_UNSIGNED_SHORT, m_Indices);
      break;
    case kPrimitiveTriangleStripDeprecated:
      gl.DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(m_LastChunkVertices));
      break;
    case kPrimitiveQuads: {
      if (!m_QuadIndices) {
        // Built on first use and kept until destruction, covering the largest quad chunk GetChunk
        // accepts.
        m_QuadIndices = static_cast<uint16_t*>(std::malloc(kMaxQuadVertices / 4 * 6 * sizeof(uint16_t)));
        if (!m_QuadIndices) return;
        QuadIndexPattern(m_QuadIndices, kMaxQuadVertices / 4);
      }
      // Whole quads only, and never more than the pattern holds.
      const uint32_t quads = std::min(m_LastChunkVertices, kMaxQuadVertices) / 4;
      gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, m_QuadIndices);
      break;
    }
    case kPrimitiveIndexedTriangleStrip:
      gl.DrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(m_LastChunkIndices), GL_UNSIGNED_SHORT, m_Indices);
      break;
  }
  GetGfxDevice().GetFrameStats().AddDrawCall(triangles, static_cast<int>(m_LastChunkVertices), Ticks() - start, -1);
}

// ---- The device's buffers

VBO* GfxDevice::CreateVBO() { return new GLESVBO(); }

void GfxDevice::DeleteVBO(VBO* vbo) { delete vbo; }

DynamicVBO& GfxDevice::GetDynamicVBO() {
  // Created on first request; every later call returns the same object, owned by the device.
  if (!m_DynamicVBO) m_DynamicVBO.reset(new DynamicGLESVBO());
  return *m_DynamicVBO;
}
