#pragma once
// The OpenGL ES vertex buffers: GLESVBO keeps a mesh's channels interleaved
// in client memory and, for static meshes, in a GL_STATIC_DRAW buffer
// object; DynamicGLESVBO is the device's one buffer for geometry made every
// frame. Both draw through client arrays chosen by a VertexChannelBindings; the
// enabled arrays are tracked in one device-wide mask so that successive draws
// with the same layout only repoint them. Main thread, context current.
#include <cstdint>
#include <map>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/VBO.h"

// Target bits of the enabled-array mask (ShaderChannelTarget bits).
enum : uint32_t {
  kClientArrayVertex = 1u << kShaderChannelVertex,
  kClientArrayColor = 1u << kShaderChannelColor,
  kClientArrayNormal = 1u << kShaderChannelNormal,
};
inline uint32_t ClientArrayTexCoordBit(int unit) { return 1u << (kShaderChannelTexCoord0 + unit); }

// The arrays the device believes enabled.
uint32_t GetEnabledClientArraysGLES();
// Forgets the mask without calling GL (after GL's own defaults were issued).
void ResetEnabledClientArraysGLES();
// Forgets whether vertex array objects were found to work (probed again on
// the next draw): for tests that replace the entry points.
void ResetVertexArraySupportGLES();
// Unbinds any vertex array object (when the device has them), disables the
// vertex, colour, normal and every unit's texture-coordinate array and
// clears the mask.
void DisableAllClientArrays();

// Points the arrays the assignment wants at the channels (pointers or buffer
// offsets with the stride), enabling and disabling only what changes.
// missingChannels: channel mask of sources not present, whose targets stay
// disabled. Units that generate coordinates from position or normal get
// those arrays too.
void SetupClientArraysGLES(const VertexChannelBindings& channels, void* const* channelPointers, int stride,
                           uint32_t missingChannels);

class GLESVBO : public VBO {
 public:
  GLESVBO() = default;
  ~GLESVBO() override;

  void UpdateVertexData(const VertexBufferData& data) override;
  void UpdateIndexData(const VertexBufferData& data) override;
  void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount, bool isStrip,
               uint32_t triangleCount, uint32_t firstVertex, uint32_t vertexCount,
               uint32_t availableChannels) override;
  void DrawCustomIndexed(const VertexChannelBindings& channels, const void* indices, uint32_t indexCount, bool isStrip,
                         uint32_t triangleCount, uint32_t vertexCount) override;
  void UnloadSourceVertices() override;
  void RecreateVertexBuffer() override;
  bool MapVertexStreams(VertexStreams& out, uint32_t channelMask) override;
  void UnmapVertexStreams() override;
  bool IsVertexBufferLost() const override;
  int MapVertexStreamsForRead(VertexStreams& out) override;
  bool GetVertexStreams(VertexBufferData& out) override;
  void UnmapIndices() override {}
  size_t GetVertexDataSize() const override { return m_Size; }

  GLuint GetBufferName() const { return m_Buffer; }
  size_t GetCachedVertexArrayCount() const { return m_VertexArrayCache.size(); }

 private:
  void DrawIndexed(const VertexChannelBindings& channels, const void* indices, uint32_t indexCount, bool isStrip,
                   uint32_t triangleCount, uint32_t vertexCount, uint32_t missingChannels);
  void ClearVertexArrayCache();
  void StreamsFromClientCopy(VertexStreams& out) const;

  VertexBufferData m_Data;  // channel pointers: offsets (static) or client addresses
  uint32_t m_ChannelMask = 0;  // the channels held (an offset of 0 is a present channel)
  GLuint m_Buffer = 0;
  size_t m_Size = 0;
  uint8_t* m_ClientCopy = nullptr;
  std::map<uint32_t, GLuint> m_VertexArrayCache;  // source mask -> vertex array object
  bool m_MappedForRead = false;
};

class DynamicGLESVBO : public DynamicVBO {
 public:
  // The largest quad chunk the quad index buffer covers.
  static constexpr uint32_t kMaxQuadVertices = 65520;

  DynamicGLESVBO();
  ~DynamicGLESVBO() override;

  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicPrimitiveType type,
                void** outVertices, void** outIndices) override;
  void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
  void DrawChunk(const VertexChannelBindings& channels, int triangles) override;

  size_t GetVertexCapacity() const { return m_VertexCapacity; }
  size_t GetIndexCapacity() const { return m_IndexCapacity; }

 private:
  void* m_ChannelPointers[kVertexChannelCount] = {};
  uint16_t* m_QuadIndices = nullptr;
  uint8_t* m_Vertices = nullptr;
  size_t m_VertexCapacity = 0;
  uint16_t* m_Indices = nullptr;
  size_t m_IndexCapacity = 0;
  DynamicPrimitiveType m_Type = kPrimitiveTriangles;
};

// The quad pattern: for the quad at vertex v = 4k, v+1, v+2, v, v+2, v+3, v.
void QuadIndexPattern(uint16_t* indices, int quadCount);
